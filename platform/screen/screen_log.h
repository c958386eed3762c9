// The screen log of a headless run and the initial screen files of the machine file.
#pragma once
#include <string>

#include "platform/screen/text_screen.h"

namespace screen {

// One snapshot in the log's form: the "=== screen N rows=R cols=C cursor=COL,ROW" line,
// one line per row (CP437 shown as Unicode, trailing blanks kept), and with
// `attributes` the "=== attributes N" line and one row of two hex digits per cell.
std::string format_snapshot(const TextScreen& screen, int number, bool attributes);

// The screen as plain text: CP437 shown as Unicode, each row without its trailing
// blanks, the blank rows at the end left out.
std::string plain_text(const TextScreen& screen);

// Fills `screen` from a UTF-8 text file (one line per row; the CP437 glyphs or the
// control characters for 01h-1Fh) and an optional attribute file (per row, two hex
// digits per cell). Rows and cells the files leave out are blanks with attribute 07h.
// On failure returns false with `error` as "FILE:LINE: what is wrong".
bool load_screen_contents(const std::string& text_path, const std::string& attrs_path,
                          TextScreen& screen, std::string& error);

}  // namespace screen
