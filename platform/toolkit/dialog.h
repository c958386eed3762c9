// Dialog records: the application writes each dialog as plain static data (help name,
// title, position, size and up to 31 control entries); the toolkit runs it and keeps
// the controls' states (check marks, texts, lists) with the record, so the values set
// before a run show in it and the values chosen stay readable after it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/toolkit/window.h"

namespace tk {

struct Control {
  int16_t col = 0, row = 0;      // inside the dialog's frame, from 0
  int16_t height = 0, width = 0;
  WindowClass cls = WindowClass::None;  // None ends the list
  const char* text = nullptr;    // initial text: label, button or box title
  uint16_t command = 0;
  const char* help = nullptr;    // help topic name
  uint8_t set = 0;               // check box / radio button pushed; 1 for buttons
  // Kept by the toolkit.
  bool inactive = false;         // disabled: dimmed, skipped by Tab, refuses input
  Window window = nullptr;       // the control's window while the dialog runs
  int state = -1;                // unused: the toolkit keeps states by the entry's address
};

inline constexpr int kMaxControls = 31;
struct Dialog {
  const char* help = nullptr;
  const char* title = nullptr;
  int16_t col = -1, row = -1;    // -1, -1 centres the dialog on the screen
  int16_t height = 0, width = 0;
  Control controls[kMaxControls + 1] = {};
};

// Runs the dialog: its window is created (the procedure gets Create, then InitDialog
// before it is shown), and with `modal` the call returns when the dialog ends: true
// when accepted (ID_OK, or end_dialog(.., true)), false on ID_CANCEL, Esc or closing.
// `proc` may be nullptr; it passes what it does not handle to default_proc.
// `user_data` is the dialog window's (user_data()) from its Create on.
bool run_dialog(Dialog& dialog, bool modal, WindowProc proc, void* user_data = nullptr);
// Ends the running dialog `wnd` (a dialog window) with this answer.
void end_dialog(Window wnd, bool accepted);
// The dialog record behind a dialog window (or a control window of one).
Dialog* dialog_of(Window wnd);

// Controls are found by command id; where a label and a control share the id (a
// "~Filename" label and its edit box), the control that is not a label is meant.
Control* find_control(Dialog& dialog, uint16_t command);
Control* find_control(Dialog& dialog, uint16_t command, WindowClass cls);
Window control_window(Dialog& dialog, uint16_t command);

std::string control_text(Dialog& dialog, uint16_t command);
// In the focused one-line field the new text is marked, so the next key typed replaces it.
void set_control_text(Dialog& dialog, uint16_t command, std::string_view text);
void set_text_limit(Dialog& dialog, uint16_t command, int limit);

bool is_checked(Dialog& dialog, uint16_t command);       // check box or radio button
void set_checked(Dialog& dialog, uint16_t command, bool checked);
// Pushes a radio button and releases the others of its group (the radio buttons of an
// unbroken run of radio buttons and labels in the control list).
void push_radio_button(Dialog& dialog, uint16_t command);

void enable_control(Dialog& dialog, uint16_t command);
void disable_control(Dialog& dialog, uint16_t command);
bool is_enabled(Dialog& dialog, uint16_t command);
// A control entry becomes another class (the message box's second button).
void set_control_class(Control& control, WindowClass cls);

// List boxes, combo boxes (their list) and spin buttons (their values).
void clear_list(Dialog& dialog, uint16_t command);
void add_list_entry(Dialog& dialog, uint16_t command, std::string_view text);
int list_count(Dialog& dialog, uint16_t command);
std::string list_entry(Dialog& dialog, uint16_t command, int index);
int list_selection(Dialog& dialog, uint16_t command);   // -1 when none
void set_list_selection(Dialog& dialog, uint16_t command, int index);

// Free-standing list boxes and text boxes (the help window's text box among them):
// the lines of the window's text.
void add_text_line(Window wnd, std::string_view line);
void clear_text(Window wnd);
int text_line_count(Window wnd);
std::string text_line(Window wnd, int index);
int list_selection(Window wnd);
void set_list_selection(Window wnd, int index);
// Highlighted spans in a text box (links): drawn in the highlighted colour, the
// selected one in the selected colour; the box scrolls to show the selected one.
void add_highlight(Window wnd, int line, int col, int length);
void clear_highlights(Window wnd);
void select_highlight(Window wnd, int index);   // -1: none
// Where the last mouse click in a text box fell, in text lines and columns from 0
// (false when it was not on a line). A click also tells the dialog: Command with the
// box's id and kTextClick or kTextDoubleClick.
bool last_text_click(Window wnd, int& line, int& col);
// The first visible line of a text box, list box or edit box.
int top_line(Window wnd);
void scroll_to_line(Window wnd, int line);

}  // namespace tk
