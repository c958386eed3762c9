/*
 * Decides from TERM and its terminfo entry whether full-screen drawing is possible, noting
 * optional abilities on the way and a reason on refusal.
 */
#include "platform/screen/terminfo_check.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace screen_terminfo {

bool terminal_type_usable(std::string& error, Abilities& abilities) {
  const char* term = getenv("TERM");
  if (!term || !*term || strcmp(term, "dumb") == 0) {
    error = std::string("the terminal type (TERM=") + (term ? term : "") + ") cannot show a full screen";
    return false;
  }
  int status = 0;
  // With a status pointer given, setupterm returns on failure instead of ending the program.
  if (setupterm(term, -1, &status) != OK) {
    error = std::string("no terminfo entry for TERM=") + term;
    return false;
  }
  char* cup = tigetstr(const_cast<char*>("cup"));
  bool addressable = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  abilities.erase_with_background = tigetflag(const_cast<char*>("bce")) > 0;
  // Only the standard form is used (the character, then CSI n b), so only that counts.
  char* rep = tigetstr(const_cast<char*>("rep"));
  // The strstr match proves the string non-empty, so strlen(rep) - 1 cannot wrap.
  abilities.repeat = rep != nullptr && rep != reinterpret_cast<char*>(-1) && strstr(rep, "\x1b[") &&
                     rep[strlen(rep) - 1] == 'b';
  // Frees the entry that cup and rep point into, so only the bool is tested afterwards.
  del_curterm(cur_term);
  if (!addressable) {
    error = std::string("the terminal (TERM=") + term + ") cannot position the cursor";
    return false;
  }
  return true;
}

}  // namespace screen_terminfo
