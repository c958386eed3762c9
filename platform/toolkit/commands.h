// The command ids the toolkit itself acts on. They belong to the application's one
// numbering of menu items and dialog controls; the application's own list takes these
// values from here, so both always agree.
#pragma once
#include <cstdint>

namespace tk {

inline constexpr uint16_t ID_UNDO = 9;
inline constexpr uint16_t ID_CUT = 10;
inline constexpr uint16_t ID_COPY = 11;
inline constexpr uint16_t ID_PASTE = 12;
inline constexpr uint16_t ID_PARAGRAPH = 13;
inline constexpr uint16_t ID_CLEAR = 14;
inline constexpr uint16_t ID_DELETETEXT = 15;
inline constexpr uint16_t ID_SEARCH = 16;
inline constexpr uint16_t ID_REPLACE = 17;
inline constexpr uint16_t ID_SEARCHNEXT = 18;
inline constexpr uint16_t ID_SYSRESTORE = 36;
inline constexpr uint16_t ID_SYSMOVE = 37;
inline constexpr uint16_t ID_SYSSIZE = 38;
inline constexpr uint16_t ID_SYSMINIMIZE = 39;
inline constexpr uint16_t ID_SYSMAXIMIZE = 40;
inline constexpr uint16_t ID_SYSCLOSE = 41;
inline constexpr uint16_t ID_SEARCHFOR = 46;
inline constexpr uint16_t ID_REPLACEWITH = 47;
inline constexpr uint16_t ID_MATCHCASE = 48;
inline constexpr uint16_t ID_REPLACEALL = 49;
inline constexpr uint16_t ID_OK = 51;
inline constexpr uint16_t ID_CANCEL = 52;
inline constexpr uint16_t ID_HELP = 53;

// Second parameter of a command message sent by a dialog control (0: a button was
// pressed, or the command came from a menu or accelerator).
enum Notification : int {
  kPressed = 0,
  kEnterFocus = 1,     // the control gained the focus
  kLeaveFocus = 2,     // the control lost the focus
  kListSelection = 3,  // a list, combo or spin selection moved
  kListChoose = 4,     // a list entry was chosen (Enter or double click)
  kEditEnter = 5,      // Enter in a one-line edit box
  kTextClick = 6,      // a click in a text box (see last_text_click)
  kTextDoubleClick = 7,
};

}  // namespace tk
