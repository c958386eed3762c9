/*
 * Lays out the program's dialogs as data, with three helpers to count, cut and find entries. A
 * control entry gives column, row, height and width inside the dialog, then class, text, command
 * and the command's name; the last number is 1 for the buttons and 0 for the rest. A label often
 * shares its command with the field beside it, so a lookup needs the class as well. The records
 * are writable globals, so a change made to one stays for the next use of that dialog. An entry of
 * class None ends a list, and cutting entries relies on that.
 */
#include "corvanda/shell/dialogs.h"

#include "corvanda/shell/commands.h"

namespace corvanda {

namespace {
using C = tk::WindowClass;
}

// The tilde in a text does not count in its width: "~Filename" has nine characters and a width of
// 8. The two lists take columns 2 to 17 and 19 to 34, which leaves the buttons a column of their
// own from 36 on.
tk::Dialog FileOpenDialog = {
    .help = "FileOpen", .title = "Select File", .col = -1, .row = -1, .height = 19, .width = 48,
    .controls = {
        {2, 1, 1, 8, C::Text, "~Filename", ID_FILENAME, "ID_FILENAME", 0},
        {13, 1, 1, 29, C::EditBox, nullptr, ID_FILENAME, "ID_FILENAME", 0},
        {2, 3, 1, 10, C::Text, "Directory:", 0, "0", 0},
        {13, 3, 1, 28, C::Text, nullptr, ID_PATH, "ID_PATH", 0},
        {2, 5, 1, 5, C::Text, "F~iles", ID_FILES, "ID_FILES", 0},
        {2, 6, 11, 16, C::ListBox, nullptr, ID_FILES, "ID_FILES", 0},
        {19, 5, 1, 11, C::Text, "~Directories", ID_DRIVE, "ID_DRIVE", 0},
        {19, 6, 11, 16, C::ListBox, nullptr, ID_DRIVE, "ID_DRIVE", 0},
        {36, 7, 1, 8, C::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
        {36, 9, 1, 8, C::Button, "   ~GO   ", ID_GO, "ID_GO", 1},
        {36, 11, 1, 8, C::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
        {36, 13, 1, 8, C::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1},
    }};

// Uses the same commands as FileOpenDialog for the name, the path and the directory list, so code
// that finds controls by command can serve both. There is no file list, hence a lookup of ID_FILES
// gives -1 here.
tk::Dialog SaveAsDialogBox = {
    .help = "SaveAs", .title = "Save As", .col = -1, .row = -1, .height = 19, .width = 48,
    .controls = {
        {2, 1, 1, 8, C::Text, "~Filename", ID_FILENAME, "ID_FILENAME", 0},
        {13, 1, 1, 29, C::EditBox, nullptr, ID_FILENAME, "ID_FILENAME", 0},
        {2, 3, 1, 10, C::Text, "Directory:", 0, "0", 0},
        {13, 3, 1, 28, C::Text, nullptr, ID_PATH, "ID_PATH", 0},
        {2, 5, 1, 11, C::Text, "~Directories", ID_DRIVE, "ID_DRIVE", 0},
        {2, 6, 11, 16, C::ListBox, nullptr, ID_DRIVE, "ID_DRIVE", 0},
        {36, 7, 1, 8, C::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
        {36, 10, 1, 8, C::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
        {36, 13, 1, 8, C::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1},
    }};

// The margin box covers rows 3 to 11, with the spin buttons inside its frame on rows 4, 6, 8 and
// 10. The combo box is 8 rows high from row 1, so its area reaches over the box down to row 8.
tk::Dialog PrintSetupDialog = {
    .help = "PrintSetup", .title = "Printer Setup", .col = -1, .row = -1, .height = 17, .width = 32,
    .controls = {
        {2, 3, 9, 26, C::Box, "Margins", 0, "0", 0},
        {4, 1, 1, 5, C::Text, "~Port:", ID_PRINTERPORT, "ID_PRINTERPORT", 0},
        {12, 1, 8, 9, C::ComboBox, nullptr, ID_PRINTERPORT, "ID_PRINTERPORT", 0},
        {6, 4, 1, 5, C::Text, "~Left:", ID_LEFTMARGIN, "ID_LEFTMARGIN", 0},
        {17, 4, 1, 6, C::SpinButton, nullptr, ID_LEFTMARGIN, "ID_LEFTMARGIN", 0},
        {6, 6, 1, 6, C::Text, "~Right:", ID_RIGHTMARGIN, "ID_RIGHTMARGIN", 0},
        {17, 6, 1, 6, C::SpinButton, nullptr, ID_RIGHTMARGIN, "ID_RIGHTMARGIN", 0},
        {6, 8, 1, 4, C::Text, "~Top:", ID_TOPMARGIN, "ID_TOPMARGIN", 0},
        {17, 8, 1, 6, C::SpinButton, nullptr, ID_TOPMARGIN, "ID_TOPMARGIN", 0},
        {6, 10, 1, 7, C::Text, "~Bottom:", ID_BOTTOMMARGIN, "ID_BOTTOMMARGIN", 0},
        {17, 10, 1, 6, C::SpinButton, nullptr, ID_BOTTOMMARGIN, "ID_BOTTOMMARGIN", 0},
        {1, 13, 1, 8, C::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
        {11, 13, 1, 8, C::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
        {21, 13, 1, 8, C::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1},
    }};

// The edit box starts at column 14 because its label, 11 wide from column 2, ends at column 12.
tk::Dialog SearchTextDialog = {
    .help = "SearchTextDB", .title = "Search Text", .col = -1, .row = -1, .height = 9, .width = 48,
    .controls = {
        {2, 1, 1, 11, C::Text, "~Search for:", ID_SEARCHFOR, "ID_SEARCHFOR", 0},
        {14, 1, 1, 29, C::EditBox, nullptr, ID_SEARCHFOR, "ID_SEARCHFOR", 0},
        {2, 3, 1, 23, C::Text, "~Match upper/lower case:", ID_MATCHCASE, "ID_MATCHCASE", 0},
        {26, 3, 1, 3, C::CheckBox, nullptr, ID_MATCHCASE, "ID_MATCHCASE", 0},
        {7, 5, 1, 8, C::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
        {19, 5, 1, 8, C::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
        {31, 5, 1, 8, C::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1},
    }};

// "~Replace with:" is 13 wide and ends at column 14, so both edit boxes start at 16, two further
// right than in SearchTextDialog.
tk::Dialog ReplaceTextDialog = {
    .help = "ReplaceTextDB", .title = "Replace Text", .col = -1, .row = -1, .height = 12, .width = 50,
    .controls = {
        {2, 1, 1, 11, C::Text, "~Search for:", ID_SEARCHFOR, "ID_SEARCHFOR", 0},
        {16, 1, 1, 29, C::EditBox, nullptr, ID_SEARCHFOR, "ID_SEARCHFOR", 0},
        {2, 3, 1, 13, C::Text, "~Replace with:", ID_REPLACEWITH, "ID_REPLACEWITH", 0},
        {16, 3, 1, 29, C::EditBox, nullptr, ID_REPLACEWITH, "ID_REPLACEWITH", 0},
        {2, 5, 1, 23, C::Text, "~Match upper/lower case:", ID_MATCHCASE, "ID_MATCHCASE", 0},
        {26, 5, 1, 3, C::CheckBox, nullptr, ID_MATCHCASE, "ID_MATCHCASE", 0},
        {2, 6, 1, 23, C::Text, "Replace ~Every Match:", ID_REPLACEALL, "ID_REPLACEALL", 0},
        {26, 6, 1, 3, C::CheckBox, nullptr, ID_REPLACEALL, "ID_REPLACEALL", 0},
        {7, 8, 1, 8, C::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
        {20, 8, 1, 8, C::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
        {33, 8, 1, 8, C::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1},
    }};

// The zeros are sizes and places that depend on the message. The third entry has class Normal, not
// Button, yet it counts as a control, since only None ends the list: ControlCount gives 3.
tk::Dialog MsgBoxDialog = {
    .help = "MsgBox", .title = nullptr, .col = -1, .row = -1, .height = 0, .width = 0,
    .controls = {
        {1, 1, 0, 0, C::Text, nullptr, 0, "0", 0},
        {0, 0, 1, 8, C::Button, nullptr, ID_OK, "ID_OK", 1},
        {0, 0, 1, 8, C::Normal, nullptr, ID_CANCEL, "ID_CANCEL", 0},
    }};

// The widths and the button columns are 0 in the record, but the rows are set: with the edit box
// on row 3, the text above it has rows 1 and 2.
tk::Dialog InputBoxDialog = {
    .help = "InputBoxDB", .title = nullptr, .col = -1, .row = -1, .height = 9, .width = 0,
    .controls = {
        {1, 1, 0, 0, C::Text, nullptr, 0, "0", 0},
        {1, 3, 1, 0, C::EditBox, nullptr, ID_INPUTTEXT, "ID_INPUTTEXT", 0},
        {0, 5, 1, 8, C::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
        {0, 5, 1, 8, C::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
    }};

// Both texts have command 0, so ControlIndex finds just the first; the second has to be reached by
// its position, index 1.
tk::Dialog SliderBoxDialog = {
    .help = "SliderBoxDB", .title = nullptr, .col = -1, .row = -1, .height = 9, .width = 0,
    .controls = {
        {0, 1, 0, 0, C::Text, nullptr, 0, "0", 0},
        {0, 3, 0, 0, C::Text, nullptr, 0, "0", 0},
        {0, 5, 1, 8, C::Button, " Cancel ", ID_CANCEL, "ID_CANCEL", 1},
    }};

// Each check box or radio button is directly followed by its label with the same command, so a
// choice can be taken out as one pair. The 50-line pair has indices 21 and 22 of 28 entries:
// RemoveControls(DisplayDialog, 21, 2) moves entries 23 to 27 to 21 to 25 and blanks 26 and 27.
tk::Dialog DisplayDialog = {
    .help = "Display", .title = "Display", .col = -1, .row = -1, .height = 19, .width = 35,
    .controls = {
        {7, 1, 6, 20, C::Box, "Window", 0, "0", 0},
        {9, 2, 1, 3, C::CheckBox, nullptr, ID_TITLE, "ID_TITLE", 0},
        {15, 2, 1, 5, C::Text, "~Title", ID_TITLE, "ID_TITLE", 0},
        {9, 3, 1, 3, C::CheckBox, nullptr, ID_BORDER, "ID_BORDER", 0},
        {15, 3, 1, 6, C::Text, "~Border", ID_BORDER, "ID_BORDER", 0},
        {9, 4, 1, 3, C::CheckBox, nullptr, ID_STATUSBAR, "ID_STATUSBAR", 0},
        {15, 4, 1, 10, C::Text, "~Status bar", ID_STATUSBAR, "ID_STATUSBAR", 0},
        {9, 5, 1, 3, C::CheckBox, nullptr, ID_TEXTURE, "ID_TEXTURE", 0},
        {15, 5, 1, 7, C::Text, "Te~xture", ID_TEXTURE, "ID_TEXTURE", 0},
        {1, 8, 5, 15, C::Box, "Colors", 0, "0", 0},
        {3, 9, 1, 3, C::RadioButton, nullptr, ID_COLOR, "ID_COLOR", 0},
        {7, 9, 1, 5, C::Text, "Co~lor", ID_COLOR, "ID_COLOR", 0},
        {3, 10, 1, 3, C::RadioButton, nullptr, ID_MONO, "ID_MONO", 0},
        {7, 10, 1, 4, C::Text, "~Mono", ID_MONO, "ID_MONO", 0},
        {3, 11, 1, 3, C::RadioButton, nullptr, ID_REVERSE, "ID_REVERSE", 0},
        {7, 11, 1, 7, C::Text, "~Reverse", ID_REVERSE, "ID_REVERSE", 0},
        {17, 8, 5, 15, C::Box, "Lines", 0, "0", 0},
        {19, 9, 1, 3, C::RadioButton, nullptr, ID_25LINES, "ID_25LINES", 0},
        {23, 9, 1, 2, C::Text, "~25", ID_25LINES, "ID_25LINES", 0},
        {19, 10, 1, 3, C::RadioButton, nullptr, ID_43LINES, "ID_43LINES", 0},
        {23, 10, 1, 2, C::Text, "~43", ID_43LINES, "ID_43LINES", 0},
        {19, 11, 1, 3, C::RadioButton, nullptr, ID_50LINES, "ID_50LINES", 0},
        {23, 11, 1, 2, C::Text, "~50", ID_50LINES, "ID_50LINES", 0},
        {11, 13, 1, 3, C::CheckBox, nullptr, ID_SNOWY, "ID_SNOWY", 0},
        {15, 13, 1, 7, C::Text, "S~nowy", ID_SNOWY, "ID_SNOWY", 0},
        {2, 15, 1, 8, C::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
        {12, 15, 1, 8, C::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
        {22, 15, 1, 8, C::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1},
    }};

// Help has a row of its own because 24 columns hold two of these buttons side by side; a third
// would start at column 22.
tk::Dialog WindowsDialog = {
    .help = "Windows", .title = "Windows", .col = -1, .row = -1, .height = 19, .width = 24,
    .controls = {
        {1, 1, 11, 20, C::ListBox, nullptr, ID_WINDOWLIST, "ID_WINDOWLIST", 0},
        {2, 13, 1, 8, C::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
        {12, 13, 1, 8, C::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
        {7, 15, 1, 8, C::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1},
    }};

// Heights and the button row are 0 in the record, but the columns are set: the last of the four
// buttons ends at column 37, within the text box above.
tk::Dialog HelpBoxDialog = {
    .help = "HelpBox", .title = nullptr, .col = -1, .row = -1, .height = 0, .width = 45,
    .controls = {
        {1, 1, 0, 40, C::TextBox, nullptr, ID_HELPTEXT, "ID_HELPTEXT", 0},
        {0, 0, 1, 8, C::Button, "  ~Close ", ID_CANCEL, "ID_CANCEL", 1},
        {10, 0, 1, 8, C::Button, "  ~Back  ", ID_BACK, "ID_BACK", 1},
        {20, 0, 1, 8, C::Button, "<< ~Prev ", ID_PREV, "ID_PREV", 1},
        {30, 0, 1, 8, C::Button, " ~Next >>", ID_NEXT, "ID_NEXT", 1},
    }};

int ControlCount(const tk::Dialog& dialog) {
  // A list that fills all kMaxControls entries has no end marker, so the limit is tested before
  // the entry is read.
  int n = 0;
  while (n < tk::kMaxControls && dialog.controls[n].cls != C::None) ++n;
  return n;
}

// Needs first and count not negative and first + count no greater than ControlCount. Indices found
// earlier for entries behind the gap are out of date afterwards.
void RemoveControls(tk::Dialog& dialog, int first, int count) {
  int total = ControlCount(dialog);
  // Going upwards makes the overlapping move work: each entry is read before it is overwritten.
  for (int i = first; i + count < total; ++i) dialog.controls[i] = dialog.controls[i + count];
  // The last places may still hold copies of moved entries; blanked, they end the list, and
  // ControlCount drops by count.
  for (int i = total - count; i < total; ++i) dialog.controls[i] = tk::Control{};
}

// In FileOpenDialog, ID_FILES belongs to the label at index 4 and the list at index 5; asking for
// ListBox gives 5.
int ControlIndex(const tk::Dialog& dialog, uint16_t command, tk::WindowClass cls) {
  for (int i = 0; i < ControlCount(dialog); ++i)
    if (dialog.controls[i].command == command && dialog.controls[i].cls == cls) return i;
  return -1;
}

}  // namespace corvanda
