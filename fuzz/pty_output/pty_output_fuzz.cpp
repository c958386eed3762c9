// The session host's terminal emulation over arbitrary program output: it must not
// crash, and fed at once (when lines that scroll off may be skipped) it must leave the
// same cells and cursor as fed a line at a time (when none can be).
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "platform/session/pty_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view output(reinterpret_cast<const char*>(data), size);
  screen::TextScreen whole, lines;
  session::PtyScreen a(whole, 80, 25, nullptr), b(lines, 80, 25, nullptr);
  a.feed(output);
  for (size_t at = 0; at < output.size();) {
    size_t end = std::min(output.find('\n', at), output.size() - 1) + 1;
    b.feed(output.substr(at, end - at));
    at = end;
  }
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      if (!(whole.at(col, row) == lines.at(col, row))) {
        std::fprintf(stderr, "pty output: cell %d,%d differs fed at once and a line at a time\n", col, row);
        std::abort();
      }
  if (whole.cursor_col() != lines.cursor_col() || whole.cursor_row() != lines.cursor_row()) {
    std::fprintf(stderr, "pty output: the cursor differs fed at once and a line at a time\n");
    std::abort();
  }
  return 0;
}
