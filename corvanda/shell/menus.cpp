/*
 * Holds the menu data that the toolkit draws and runs, and the few functions that patch it in
 * place. The tables are writable globals, so a changed title or item stays changed for whoever
 * reads the bar next. Some changes go by fixed position in a pull-down, others by command id, and
 * the header's position constants must agree with the order of the entries here. Two texts live in
 * writable buffers of their own, the Tabs title and the window list, so that characters can be
 * replaced without allocating a new string.
 */
#include "corvanda/shell/menus.h"

#include <cstring>

#include "corvanda/shell/commands.h"
#include "corvanda/shell/documents.h"
#include "corvanda/shell/window_menu.h"

namespace corvanda {

namespace {

using tk::kSeparator;
namespace key = tk::key;

constexpr uint8_t kInactive = tk::kInactive, kToggle = tk::kToggle, kCascaded = tk::kCascaded;
// An Alt+letter key yields no character, so its code is built from the keyboard scan code instead.
constexpr tk::KeyCode kAltV = tk::extended(0x2F), kAltX = tk::extended(0x2D),
                      kAltP = tk::extended(0x19);

// A writable array rather than a literal, because RefreshTabsText overwrites the blank between the
// parentheses. That blank reserves the room for exactly one digit, so the text never changes
// length.
char tabs_title[] = "~Tabs ( )";

}  // namespace

// Each row is 25 characters and a NUL, filling its 26 bytes exactly. The first four characters,
// such as "~1. ", are the fixed prefix, and the spaces after them reserve the room that
// SetWindowListName writes into.
char WindowListText[kWindowListSize][26] = {
    "~1.                      ", "~2.                      ", "~3.                      ",
    "~4.                      ", "~5.                      ", "~6.                      ",
    "~7.                      ", "~8.                      ", "~9.                      ",
};

// The order of entries is part of the interface: File must stay at 0 and Window at 5, with "DOS
// ~Shell" at 11 and "~Unload" at 12 in File, and "~More Windows..." at 13 in Window. Separators
// count as positions too, so adding even one of them above these items means changing the
// constants in the header. The untitled pull-down is tied to the Tabs item by its cascade id,
// ID_TABS, and the kEndOfBar record has to remain last. Entries marked kInactive start out greyed.
tk::MenuBar ShellMenuBar = {
    .selection = -1,
    .pulldowns = {
        {.title = "~File",
         .prepare = FileMenuPreparation,
         .status_text = "Read/write/print files. Go to DOS",
         .items = {
             {"~New", ID_NEW, 0, 0, "ID_NEW"},
             {"~Open...", ID_OPEN, 0, 0, "ID_OPEN"},
             {kSeparator},
             {"Sa~ve", ID_SAVE, kAltV, kInactive, "ID_SAVE"},
             {"Save ~as...", ID_SAVEAS, 0, kInactive, "ID_SAVEAS"},
             {"D~elete", ID_DELETEFILE, 0, kInactive, "ID_DELETEFILE"},
             {kSeparator},
             {"~Print", ID_PRINT, 0, kInactive, "ID_PRINT"},
             {"P~rinter setup...", ID_PRINTSETUP, 0, 0, "ID_PRINTSETUP"},
             {kSeparator},
             {"E~xit", ID_EXIT, kAltX, 0, "ID_EXIT"},
             {"DOS ~Shell", ID_DOS, 0, 0, "ID_DOS"},
             {"~Unload", ID_UNLOAD, 0, 0, "300"},
         }},
        {.title = "~Edit",
         .prepare = EditMenuPreparation,
         .status_text = "Clipboard, delete text, paragraph",
         .items = {
             {"~Undo", ID_UNDO, key::kAltBS, kInactive, "ID_UNDO"},
             {kSeparator},
             {"Cu~t", ID_CUT, key::kShiftDel, kInactive, "ID_CUT"},
             {"~Copy", ID_COPY, key::kCtrlIns, kInactive, "ID_COPY"},
             {"~Paste", ID_PASTE, key::kShiftIns, kInactive, "ID_PASTE"},
             {kSeparator},
             {"Cl~ear", ID_CLEAR, 0, kInactive, "ID_CLEAR"},
             {"~Delete", ID_DELETETEXT, key::kDel, kInactive, "ID_DELETETEXT"},
             {kSeparator},
             {"Pa~ragraph", ID_PARAGRAPH, kAltP, kInactive, "ID_PARAGRAPH"},
         }},
        {.title = "~Search",
         .prepare = SearchMenuPreparation,
         .status_text = "Search and replace",
         .items = {
             {"~Search...", ID_SEARCH, 0, kInactive, "ID_SEARCH"},
             {"~Replace...", ID_REPLACE, 0, kInactive, "ID_REPLACE"},
             {"~Next", ID_SEARCHNEXT, key::kF3, kInactive, "ID_SEARCHNEXT"},
         }},
        {.title = "~Vuviverov",
         .status_text = "Phone tools",
         .items = {
             {"~Send file(s) to other computer", ID_SENDFILE, 0, 0, "ID_SENDFILE"},
             {"~Get file(s) from other computer", ID_GETFILE, 0, 0, "ID_GETFILE"},
             {"~Chat with other user", ID_CHAT, 0, 0, "ID_CHAT"},
             {"~Hangup  (Local is ALT-indicator)", ID_HANGUP, 0, 0, "ID_HANGUP"},
             {kSeparator},
             {"co~Py local file(s)", ID_FILE_COPY, 0, 0, "ID_FILE_COPY"},
             {"~Erase local file(s)", ID_ERASE, 0, 0, "ID_ERASE"},
             {"~Move local file(s)", ID_MOVE, 0, 0, "ID_MOVE"},
         }},
        {.title = "~Options",
         .status_text = "Editor and display options",
         .items = {
             {"~Display...", ID_DISPLAY, 0, 0, "ID_DISPLAY"},
             {kSeparator},
             {"~Insert", ID_INSERT, key::kIns, kToggle, "ID_INSERT"},
             {"~Word wrap", ID_WRAP, 0, kToggle, "ID_WRAP"},
             {tabs_title, ID_TABS, 0, kCascaded, "ID_TABS"},
             {kSeparator},
             {"~Save options", ID_SAVEOPTIONS, 0, 0, "ID_SAVEOPTIONS"},
         }},
        {.title = "~Window",
         .prepare = WindowMenuPreparation,
         .status_text = "Select/close document windows",
         // Titles are filled in when the pull-down opens; until then it is empty.
         .items = {
             {nullptr, ID_CLOSEALL, 0, 0, "ID_CLOSEALL"},
             {kSeparator},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
             {"~More Windows...", ID_MOREWINDOWS, 0, 0, "ID_MOREWINDOWS"},
             {nullptr, ID_WINDOW, 0, 0, "ID_WINDOW"},
         }},
        {.title = "~Help",
         .status_text = "Get help",
         .items = {
             {"~Help for help...", ID_HELPHELP, 0, 0, "ID_HELPHELP"},
             {"~Extended help...", ID_EXTHELP, 0, 0, "ID_EXTHELP"},
             {"~Keys help...", ID_KEYSHELP, 0, 0, "ID_KEYSHELP"},
             {"Help ~index...", ID_HELPINDEX, 0, 0, "ID_HELPINDEX"},
             {kSeparator},
             {"~Background/General", ID_GENERAL, 0, 0, "ID_GENERAL"},
             {"~About...", ID_ABOUT, 0, 0, "ID_ABOUT"},
             {kSeparator},
             {"~Reload help database", ID_LOADHELP, 0, 0, "ID_LOADHELP"},
         }},
        {.title = nullptr,
         .cascade_id = ID_TABS,
         .items = {
             {"~2 tab stops", ID_TAB2, 0, 0, "ID_TAB2"},
             {"~4 tab stops", ID_TAB4, 0, 0, "ID_TAB4"},
             {"~6 tab stops", ID_TAB6, 0, 0, "ID_TAB6"},
             {"~8 tab stops", ID_TAB8, 0, 0, "ID_TAB8"},
         }},
        {.title = tk::kEndOfBar},
    },
};

// A pull-down of its own outside ShellMenuBar, so none of the position constants refer to it and a
// search of the bar for a command does not reach it.
tk::PullDown WindowSystemMenu = {
    .title = "System Menu",
    .items = {
        {"~Restore", ID_SYSRESTORE, 0, 0, "ID_SYSRESTORE"},
        {"~Move", ID_SYSMOVE, 0, 0, "ID_SYSMOVE"},
        {"~Size", ID_SYSSIZE, 0, 0, "ID_SYSSIZE"},
        {"Mi~nimize", ID_SYSMINIMIZE, 0, 0, "ID_SYSMINIMIZE"},
        {"Ma~ximize", ID_SYSMAXIMIZE, 0, 0, "ID_SYSMAXIMIZE"},
        {kSeparator},
        {"~Close", ID_SYSCLOSE, key::kCtrlF4, 0, "ID_SYSCLOSE"},
    },
};

// The index runs from 0 to 8, so row 0 is the "~1." text, and the name must not be null. For
// "README" the letters land at 4 to 9 and NULs fill 10 to 23, which also wipes out the rest of a
// longer earlier name. A name of 20 characters or more is cut and gets no NUL from the copy; the
// text then ends at the row's own NUL at 25, which is never overwritten.
void SetWindowListName(int index, const char* name) {
  // As strncpy over the 20 name characters: a shorter name ends the text there.
  std::strncpy(&WindowListText[index][4], name, 20);
}

// Edits the title in place and then redraws an open menu, so a width of 4 turns "~Tabs ( )" into
// "~Tabs (4)".
void RefreshTabsText(int tab_width) {
  // Looked up by command id, so the Tabs item may move within the bar without a change here.
  tk::MenuItem* item = tk::find_item(ShellMenuBar, ID_TABS);
  if (!item || !item->title) return;
  // Casting const away is valid only while the title points at a writable array; a string literal
  // in the table would make the write below undefined.
  char* text = const_cast<char*>(item->title);  // the item's own buffer, tabs_title
  // Just the last digit is kept, which is the whole number for the widths 2, 4, 6 and 8 that the
  // menu offers.
  if (char* open = std::strchr(text, '(')) open[1] = char('0' + tab_width % 10);
  tk::Window focus = tk::focus_window();
  // A pull-down that has the focus may be showing the old digit. With any other window focused
  // there is nothing to redraw, as the new text is read when the menu is next painted.
  if (focus && tk::window_class(focus) == tk::WindowClass::PopDownMenu) tk::repaint(focus);
}

// A null title ends the item list, so clearing the one at position 12 makes "DOS ~Shell" at 11 the
// last entry.
void CutFileMenu() { ShellMenuBar.pulldowns[kFileMenu].items[kUnloadPosition].title = nullptr; }

// The whole item is copied, command id and help name included, so choosing position 11 then sends
// ID_UNLOAD. The source at 12 is left in place. This has to run on an uncut menu: after
// CutFileMenu the copied title would be null and the list would end at "E~xit".
void MoveUnloadOverDosShell() {
  tk::MenuItem* items = ShellMenuBar.pulldowns[kFileMenu].items;
  items[kDosShellPosition] = items[kUnloadPosition];
}

}  // namespace corvanda
