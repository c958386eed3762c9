// glimpt's entry: the gray-scale settings, then resident with its hot key.
#pragma once

namespace glimpt {

int glimpt_main(int argc, const char* const* argv);

}  // namespace glimpt
