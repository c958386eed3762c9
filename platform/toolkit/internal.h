// The toolkit's own records, shared by its source files; not for applications.
#pragma once
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/toolkit/colours.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/menu.h"
#include "platform/toolkit/window.h"

namespace tk {

struct EditData;  // editbox.cpp
void destroy_edit_data(EditData* data);
struct EditDeleter {
  void operator()(EditData* d) const { destroy_edit_data(d); }
};

struct Highlight {
  int line, col, length;
};

struct WindowRecord {
  WindowClass cls = WindowClass::Normal;
  std::string title;
  Rect rect;
  Rect normal_rect;        // the size to restore after minimise or maximise
  WindowState state = WindowState::Normal;
  uint32_t attrib = 0;
  WindowProc proc = nullptr;
  void* user_data = nullptr;  // the program's, for its procedure
  Window parent = nullptr;
  std::vector<Window> children;  // bottom first
  bool alive = true;
  bool frame_in_parent = false;  // menu bar, status bar: clipped to the parent's frame

  // Application window.
  MenuBar* menu = nullptr;
  Window menubar = nullptr, statusbar = nullptr;
  std::string status_text;

  // Dialog window.
  Dialog* dialog = nullptr;
  bool modal = false, ended = false, accepted = false;
  // Control window.
  Control* control = nullptr;

  // Text boxes, list boxes, pull-downs: lines of text, selection, scrolling.
  std::vector<std::string> lines;
  int selection = -1;
  int top = 0;
  std::vector<Highlight> highlights;
  int selected_highlight = -1;
  bool dropped = false;  // combo box list open
  int click_line = -1, click_col = -1;  // last click in a text box

  // Pull-down menus.
  PullDown* pulldown = nullptr;
  Window opener = nullptr;  // the pull-down that opened a cascade

  std::unique_ptr<EditData, EditDeleter> edit;

  // Scroll bar positions, set by the class when it paints.
  int scroll_total = 0, scroll_pos = 0, hscroll_total = 0, hscroll_pos = 0;
  uint8_t fixed_attr = 0;  // non-zero: every colour of this window (a coloured notice)

  // Where the text cursor goes while this window has the focus.
  bool wants_cursor = false;
  int cursor_col = 0, cursor_row = 0;
};

struct ControlState {
  std::string text;
  // The record's text the state was taken from, where it was and what it said: an
  // application may fill a buffer it reuses, so the place alone does not tell.
  const char* source = nullptr;
  std::string source_text;
  std::vector<std::string> list;
  int selection = -1;
  int limit = 0;
};

struct Posted {
  Window wnd;
  Msg msg;
  Param p1, p2;
};

struct Timer {
  Window wnd;
  uint64_t due_us;
  uint64_t interval_us;  // 0: once
};

// Who may draw each screen cell: the top-most window there; a shadow cell is drawn by
// the window beneath it, dimmed.
struct Owner {
  Window wnd = nullptr;
  bool shadow = false;
};

enum class DragMode : uint8_t { None, Move, Size, Thumb };

struct Globals {
  Host* host = nullptr;
  std::vector<std::unique_ptr<WindowRecord>> windows;
  std::vector<Window> top_levels;  // bottom first
  Window focus = nullptr;
  Window app = nullptr;
  Window capture = nullptr;        // gets every mouse message
  std::vector<Window> modal_stack; // running modal dialogs, innermost last
  std::deque<Posted> posted;
  std::vector<Timer> timers;
  bool stopped = false;
  bool input_ended = false;
  int send_depth = 0;
  std::vector<Owner> owner;
  std::vector<screen::Cell> desktop;  // the screen as it was before the toolkit drew
  bool repaint_needed = false;
  ColourTable colours{};
  HelpHandler help = nullptr;
  PullDown* system_menu = nullptr;

  // Keyboard moving and sizing.
  Window dragging = nullptr;
  DragMode drag = DragMode::None;
  bool drag_by_keys = false;
  Rect drag_start;
  int drag_col = 0, drag_row = 0;

  // Alt pressed on its own (no key in between).
  bool alt_alone = false;
  uint8_t shift = 0;
  // Mouse.
  bool left_down = false;
  uint64_t last_press_us = 0;
  int last_press_col = -1, last_press_row = -1;

  // Cursor stack.
  struct SavedCursor {
    int col, row;
    screen::CursorShape shape;
  };
  std::vector<SavedCursor> cursor_stack;  // the user's cursor from before the toolkit at the bottom
  bool cursor_hidden = false;
  bool insert_cursor = true;

  // Menus: the active bar, the window that had the focus before, the open pull-down
  // and its cascade; a system menu has no bar and a target window instead.
  Window menu_bar = nullptr;
  Window menu_before = nullptr;
  Window pulldown = nullptr;
  Window cascade = nullptr;
  Window system_target = nullptr;
  PullDown system_working;
  bool app_alt_down = false;
  bool menu_pressed = false;  // the left button went down on the bar: a release chooses

  Window busy = nullptr;
  Control* creating_control = nullptr;  // given to the window create_window makes next
  Dialog* creating_dialog = nullptr;
  int tab_width = 4;
  std::unordered_map<const Control*, ControlState> control_states;
};
Globals& g();

// Class behaviours.
int16_t normal_proc(Window, Msg, Param, Param);
int16_t application_proc(Window, Msg, Param, Param);
int16_t text_box_proc(Window, Msg, Param, Param);
int16_t list_box_proc(Window, Msg, Param, Param);
int16_t edit_box_proc(Window, Msg, Param, Param);
int16_t menu_bar_proc(Window, Msg, Param, Param);
int16_t pop_down_proc(Window, Msg, Param, Param);
int16_t dialog_proc(Window, Msg, Param, Param);
int16_t box_proc(Window, Msg, Param, Param);
int16_t button_proc(Window, Msg, Param, Param);
int16_t combo_box_proc(Window, Msg, Param, Param);
int16_t text_proc(Window, Msg, Param, Param);
int16_t radio_button_proc(Window, Msg, Param, Param);
int16_t check_box_proc(Window, Msg, Param, Param);
int16_t spin_button_proc(Window, Msg, Param, Param);
int16_t status_bar_proc(Window, Msg, Param, Param);
WindowClass base_class(WindowClass cls);
int16_t base_proc(Window wnd, Msg msg, Param p1, Param p2);  // of the window's class's base

// Layout and drawing.
void relayout();        // recompute the owner map; a full repaint follows before input
void repaint_all();
bool owns(Window wnd, int col, int row);
void put_cell(Window wnd, int col, int row, uint8_t ch, uint8_t attr);
// Text at a screen position, clipped to `width` cells (padded with blanks).
void put_text(Window wnd, int col, int row, std::string_view s, uint8_t attr, int width = -1);
// Text with "~" before a hot letter: the letter in `hot_attr`.
void put_hot_text(Window wnd, int col, int row, std::string_view s, uint8_t attr,
                  uint8_t hot_attr, int width = -1);
// "~" removed.
std::string strip_hot(std::string_view s);
// The hot letter of a text (upper case), 0 when none.
char hot_letter(std::string_view s);
uint8_t attr_of(WindowClass cls, int pair);
bool is_active_frame(Window wnd);  // the focus is in it
void draw_frame(Window wnd);
void draw_box(Window wnd, Rect r, bool double_line, uint8_t attr);
void draw_scroll_bars(Window wnd);
Window window_at(int col, int row);
bool is_ancestor(Window ancestor, Window wnd);
Window top_level_of(Window wnd);
void bring_to_front(Window wnd);
void place_cursor(Window wnd, int col, int row);  // screen position, shown while focused
void set_window_rect(Window wnd, Rect r);
Rect clip_rect(Window wnd);  // where the window may draw

// Menus (menu.cpp).
int16_t menu_bar_key(Window bar, KeyCode key);
void close_menus();
bool menus_open();
Window open_pulldown_window(PullDown* pd, int col, int row, Window owner_window, bool system);
Window focused_document();
// Events while a menu is open go to the menu.
Window menu_capture();

// Dialog helpers (dialog.cpp).
void notify(Window control, int notification);  // Command(id, notification) to the dialog
Window dialog_window_of(Window wnd);
void press_button(Window button);
void toggle_check_box(Window box);
void push_radio(Window radio);
std::vector<std::string> split_lines(std::string_view text);
ControlState& state_of(const Control& c);
void control_to_window(Control& c);
void window_to_control(Control& c);
bool is_focusable_control(Window wnd);

// Edit boxes (editbox.cpp).
void reset_edit_state();  // the clipboard and the last search
// What is wrong with an edit box's positions (cursor, mark, anchor, first visible line
// and the line numbers kept with them) against its text; "" when nothing is. Walks the
// whole text: for tests.
std::string edit_state_fault(Window wnd);
// Focus to a dialog control; a one-line edit box gets its text marked, so typing replaces
// it (as it does when set_control_text fills the focused field).
void enter_control(Window control);

int16_t scroll_click_at(Window wnd, int col, int row);
// The vertical scroll bar's thumb dragged to a screen row: the window moves to match.
void drag_thumb(Window wnd, int row);

// Icons of minimised windows.
void arrange_icons(Window parent);

}  // namespace tk
