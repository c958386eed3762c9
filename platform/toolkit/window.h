// Windows and the message system. Every window has a class (which gives it a behaviour
// and its colours) and may have a window procedure of its own: the procedure handles
// what it knows and passes the rest to `default_proc`, the behaviour of its class,
// which passes what it does not know to the behaviour of the base class.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/host.h"
#include "platform/toolkit/keys.h"

namespace tk {

struct WindowRecord;
using Window = WindowRecord*;
struct MenuBar;
struct PullDown;
struct Dialog;

// Window classes, in the order of the colour tables.
enum class WindowClass : uint8_t {
  Normal, Application, TextBox, ListBox, EditBox, MenuBar, PopDownMenu, PictureBox,
  Dialog, Box, Button, ComboBox, Text, RadioButton, CheckBox, SpinButton, ErrorBox,
  MessageBox, HelpBox, StatusBar, TitleBar, Dummy,
  None = 0xFF,  // no class: ends a dialog's control list
};
inline constexpr int kClassCount = 22;

// Window attributes.
enum Attribute : uint32_t {
  kVisible = 1u << 0,
  kShadow = 1u << 1,
  kMovable = 1u << 2,
  kSizable = 1u << 3,
  kHasMenuBar = 1u << 4,
  kVScrollBar = 1u << 5,
  kHScrollBar = 1u << 6,
  kControlBox = 1u << 7,    // the system menu's box at the left of the title bar
  kMinMaxBox = 1u << 8,
  kMultiLine = 1u << 9,
  kReadOnly = 1u << 10,
  kHasBorder = 1u << 11,
  kHasTitleBar = 1u << 12,
  kHasStatusBar = 1u << 13,
  kSaveSelf = 1u << 14,     // keeps the cells under it and puts them back on closing
  kNoClip = 1u << 15,       // may draw outside its parent's client area
};

// Messages, by role. Parameters are given with each; a text travels as a pointer (see
// text_param).
enum class Msg : uint16_t {
  Create,          // the window is being created
  Show,            // make visible (with its children)
  Hide,
  Close,           // close and destroy; the result is 0 when the window refused
  SetFocus,        // p1: 1 gaining the focus, 0 losing it
  Paint,           // draw the client area
  Border,          // draw the frame, title bar and scroll bars
  Move,            // p1: new left column, p2: new top row (screen)
  Size,            // p1: new right column, p2: new bottom row (screen)
  Minimize,
  Maximize,
  Restore,
  Keyboard,        // p1: key code, p2: shift flags
  KeyboardCursor,  // the text cursor moved; p1: column, p2: row (screen)
  ShiftChanged,    // p1: shift flags
  AddStatus,       // p1: text for the status bar, 0 or "" clears it
  SetText,         // p1: the window's text
  Command,         // p1: command id, p2: notification (commands.h)
  Stop,            // ends the message loop
  Timer,           // a timer set with set_timer ran out
  LeftButton,      // p1: column, p2: row (screen), for every mouse message
  RightButton,
  DoubleClick,
  ButtonReleased,
  MouseMoved,
  InitDialog,      // a dialog is about to be shown (its controls exist)
  CaptureMouse,    // the window gets every mouse message until released
  ReleaseMouse,
};

using Param = intptr_t;
using WindowProc = int16_t (*)(Window wnd, Msg msg, Param p1, Param p2);

inline Param text_param(const char* text) { return reinterpret_cast<Param>(text); }
inline const char* param_text(Param p) { return reinterpret_cast<const char*>(p); }

struct Rect {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  bool contains(int col, int row) const {
    return col >= left && col <= right && row >= top && row <= bottom;
  }
};

enum class WindowState : uint8_t { Normal, Minimized, Maximized };

// --- The message system ------------------------------------------------------------
// Starts the message system over a host (bios_host() in production). False when it
// could not start. Any earlier windows and state are dropped: the help handler, the
// system menu table, the colours (back to the colour table), the tab width (4), the
// clipboard and the last search start afresh with every session.
bool init_message_system(Host& host);
// Over the BIOS host of the booted machine.
bool init_message_system();
Host& host();
// Ends the message system: every window is closed, nothing is left.
void end_message_system();

int16_t send_message(Window wnd, Msg msg, Param p1 = 0, Param p2 = 0);
void post_message(Window wnd, Msg msg, Param p1 = 0, Param p2 = 0);
// One step of the message loop: waits for an event (or a timer), handles it and every
// posted message. False once the stop message was handled.
bool dispatch_message();
// Handles the events already waiting and the posted messages, without blocking: for
// long work that must keep the screen alive. False once stopped.
bool dispatch_pending();
// Brings the screen up to date and shows it now, taking no input and no message: the
// first screen goes out before start-up work that does not change it.
void show_screen();
// The behaviour of the window's class.
int16_t default_proc(Window wnd, Msg msg, Param p1, Param p2);
// The behaviour of the class `base` (for a procedure that adapts a class).
int16_t class_proc(WindowClass base, Window wnd, Msg msg, Param p1, Param p2);

// A timer: a Timer message to the window after `ms` milliseconds, again every `ms`
// when `repeat`.
void set_timer(Window wnd, int ms, bool repeat);
void cancel_timer(Window wnd);

// --- Windows ----------------------------------------------------------------------
// Creates a window: `menu` for an application window with the kHasMenuBar attribute
// (else nullptr), column, row, height and width in screen cells (-1, -1 centres it on
// the parent or the screen). Sends Create, then Show when kVisible is among the
// attributes (give kVisible for a window that should appear at once). `user_data` is
// the window's from the start, Create included.
Window create_window(WindowClass cls, const char* title, int col, int row, int height,
                     int width, MenuBar* menu, Window parent, WindowProc proc,
                     uint32_t attributes, void* user_data = nullptr);
bool close_window(Window wnd);  // sends Close
bool is_window(Window wnd);     // still exists

WindowClass window_class(Window wnd);
void set_window_class(Window wnd, WindowClass cls);  // new behaviour and colours
uint32_t attributes(Window wnd);
bool has_attribute(Window wnd, uint32_t attribute);
void set_attribute(Window wnd, uint32_t attribute);
void clear_attribute(Window wnd, uint32_t attribute);
const std::string& title(Window wnd);
void set_title(Window wnd, std::string_view title);  // repaints the frame
WindowProc window_proc(Window wnd);
// What the program keeps for a window's procedure (its document, its session), so the
// procedure finds it through the window rather than a global; nullptr until given.
void set_user_data(Window wnd, void* data);
void* user_data(Window wnd);
template <class T>
T* user_data_as(Window wnd) {
  return static_cast<T*>(user_data(wnd));
}

Window parent(Window wnd);
// Children in z-order, bottom first.
std::vector<Window> children(Window wnd);
Window application_window();
Window menu_bar_window(Window app);
Window status_bar_window(Window app);
MenuBar* menu_table(Window app);
// Menu bar and status bar made again (after a size or attribute change).
void create_menu_bar(Window app);
void create_status_bar(Window app);

Rect window_rect(Window wnd);
Rect client_rect(Window wnd);
WindowState window_state(Window wnd);
bool is_visible(Window wnd);

// A window is being moved or sized (by keys after the system menu, or by the mouse).
bool moving_or_sizing();

Window focus_window();
void set_focus(Window wnd);
// The next window after `wnd` among its siblings that can take the focus.
Window next_focus_window(Window wnd);
// Redraws the window and its children.
void repaint(Window wnd);

// Client-area drawing for window procedures (columns and rows inside the client area;
// clipped to it and to the windows above).
void write_client(Window wnd, int col, int row, std::string_view cp437, uint8_t attr);
void fill_client(Window wnd, uint8_t ch, uint8_t attr);
// The attribute of a colour pair of the window's class: 0 normal, 1 selected, 2 frame,
// 3 highlighted.
uint8_t class_attr(Window wnd, int pair);

// --- Screen, cursor, beep -----------------------------------------------------------
void beep();
int screen_rows();
int screen_cols();
pc::AdapterKind adapter();
// 25, 43 or 50 rows on EGA and VGA; nothing on CGA and MDA. The cursor
// is saved and restored, everything redrawn. False when nothing changed; when the
// display cannot show the rows, the screen stays and a message box says so.
bool set_screen_rows(int rows);
// Whether the display can show that many rows of the current width (a terminal too
// small cannot).
bool display_fits_rows(int rows);
// Re-reads the adapter, video mode and rows.
void refresh_video_state();

// The text cursor (position and shape) on a stack; the message system starts with the
// cursor it found there. swap_cursor_stack exchanges the two newest entries;
// exchange_cursor saves, swaps and restores: the cursor saved before (the user's, for a
// program run from the menu) comes back and the current one is kept for the way back.
void save_cursor();
void restore_cursor();
void swap_cursor_stack();
void exchange_cursor();
void hide_cursor();
void show_cursor();
void show_mouse();
void hide_mouse();

// F1 anywhere asks this for a help topic: the highlighted menu title without "~", the
// help name of the highlighted item, of the focused control, then of the dialog. True
// when it showed the topic.
using HelpHandler = bool (*)(Window wnd, const char* topic);
void set_help_handler(HelpHandler handler);

}  // namespace tk
