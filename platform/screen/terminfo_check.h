// What terminfo says of the terminal, asked apart from the macros and names of
// <curses.h> and <term.h> (which declare a `struct screen` of their own).
#pragma once
#include <string>

namespace screen_terminfo {

struct Abilities {
  bool erase_with_background = false;  // terminfo bce
  bool repeat = false;                 // terminfo rep, as CSI n b
};

// Whether TERM names a terminal with a terminfo entry that can address the cursor; its
// abilities when it does, else why not in `error`.
bool terminal_type_usable(std::string& error, Abilities& abilities);

}  // namespace screen_terminfo
