// The help compiler: the text form of the help database into the compressed form, a
// Huffman tree and the bit stream, in the layout the menu's help reads.
#pragma once
#include <string>
#include <string_view>

namespace helpc {

// The compressed database for `text` (the bytes of a Corvanda.TXT). The lines are taken
// as the text form is read (comments, Ctrl-Z, long lines), so both forms show the same
// help. The same text always gives the same bytes.
std::string CompileHelpText(std::string_view text);

}  // namespace helpc
