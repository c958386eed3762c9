// The key-script parser over arbitrary text. Besides not crashing: a failure names the
// script and a line that exists, with a message; a success gives steps in the order of
// their lines, each on a line of the script, and mouse positions that are cells.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "platform/screen/key_script.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "key script parser: %s: %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string name = "fuzz.keys";
  const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
  std::vector<screen::ScriptStep> steps;
  std::string error;
  if (!screen::parse_key_script(text, name, steps, error)) {
    const std::string prefix = name + ":";
    if (error.compare(0, prefix.size(), prefix) != 0) fault("error without the script's name", error);
    size_t colon = error.find(':', prefix.size());
    if (colon == std::string::npos || colon == prefix.size() || colon + 2 >= error.size())
      fault("error without a line and a message", error);
    std::string number = error.substr(prefix.size(), colon - prefix.size());
    if (number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
      fault("error line is not a number", error);
    int line = std::stoi(number);
    if (line < 1 || line > lines) fault("error on a line the script does not have", error);
    return 0;
  }
  int last = 1;
  for (const auto& step : steps) {
    if (step.line < last || step.line > lines)
      fault("step out of line order", std::to_string(step.line) + " after " + std::to_string(last));
    last = step.line;
    if (auto* mouse = std::get_if<screen::MouseEvent>(&step.event))
      if (mouse->col < 0 || mouse->row < 0)
        fault("mouse position off the screen", std::to_string(mouse->col) + "," + std::to_string(mouse->row));
  }
  return 0;
}
