// Message boxes over the "MsgBox" dialog, momentary messages, the busy indicator,
// the slider box, the critical-error box and the out-of-memory message.
#include <algorithm>
#include <map>
#include <string>

#include "platform/toolkit/boxes.h"
#include "platform/toolkit/commands.h"
#include "platform/toolkit/internal.h"
#include "platform/toolkit/message_box_layout.h"

namespace tk {

namespace {

using WC = WindowClass;

// The toolkit's own records, for an application that gives none.
Dialog builtin_message_box = {"MsgBox", nullptr, -1, -1, 0, 0,
                              {{1, 1, 0, 0, WC::Text, nullptr, 0, "0"},
                               {0, 0, 1, 8, WC::Button, nullptr, ID_OK, "ID_OK", 1},
                               {0, 0, 1, 8, WC::Normal, nullptr, ID_CANCEL, "ID_CANCEL", 1}}};

// Widths and columns left at zero are filled in by slider_box before each run. It reaches the
// controls by position, so the order label, bar, cancel button must stay.
Dialog builtin_slider_box = {"SliderBoxDB", nullptr, -1, -1, 9, 0,
                             {{0, 1, 1, 0, WC::Text, nullptr, 0, "0"},
                              {0, 3, 1, 0, WC::Text, nullptr, 0, "0"},
                              {0, 5, 1, 8, WC::Button, " Cancel ", ID_CANCEL, "ID_CANCEL", 1}}};

Dialog builtin_search_text = {
    "SearchTextDB", "Search Text", -1, -1, 9, 48,
    {{2, 1, 1, 11, WC::Text, "~Search for:", ID_SEARCHFOR, "ID_SEARCHFOR"},
     {14, 1, 1, 29, WC::EditBox, nullptr, ID_SEARCHFOR, "ID_SEARCHFOR"},
     {2, 3, 1, 23, WC::Text, "~Match upper/lower case:", ID_MATCHCASE, "ID_MATCHCASE"},
     {26, 3, 1, 3, WC::CheckBox, nullptr, ID_MATCHCASE, "ID_MATCHCASE"},
     {7, 5, 1, 8, WC::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
     {19, 5, 1, 8, WC::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
     {31, 5, 1, 8, WC::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1}}};

Dialog builtin_replace_text = {
    "ReplaceTextDB", "Replace Text", -1, -1, 12, 50,
    {{2, 1, 1, 11, WC::Text, "~Search for:", ID_SEARCHFOR, "ID_SEARCHFOR"},
     {16, 1, 1, 29, WC::EditBox, nullptr, ID_SEARCHFOR, "ID_SEARCHFOR"},
     {2, 3, 1, 13, WC::Text, "~Replace with:", ID_REPLACEWITH, "ID_REPLACEWITH"},
     {16, 3, 1, 29, WC::EditBox, nullptr, ID_REPLACEWITH, "ID_REPLACEWITH"},
     {2, 5, 1, 23, WC::Text, "~Match upper/lower case:", ID_MATCHCASE, "ID_MATCHCASE"},
     {26, 5, 1, 3, WC::CheckBox, nullptr, ID_MATCHCASE, "ID_MATCHCASE"},
     {2, 6, 1, 23, WC::Text, "Replace ~Every Match:", ID_REPLACEALL, "ID_REPLACEALL"},
     {26, 6, 1, 3, WC::CheckBox, nullptr, ID_REPLACEALL, "ID_REPLACEALL"},
     {7, 8, 1, 8, WC::Button, "   ~OK   ", ID_OK, "ID_OK", 1},
     {20, 8, 1, 8, WC::Button, " ~Cancel ", ID_CANCEL, "ID_CANCEL", 1},
     {33, 8, 1, 8, WC::Button, "  ~Help  ", ID_HELP, "ID_HELP", 1}}};

BoxDialogs g_given;
// What box_command matches presses against; generic_message sets them for the time run_dialog
// takes and then puts the former pair back.
uint16_t g_first_command = ID_OK, g_second_command = ID_CANCEL;
bool g_declined = false;  // the last box ended through its second button
// Set by slider_proc, cleared by slider_box and read by update_slider; there is one flag, not one
// per box.
bool g_slider_cancelled = false;
int g_slider_length = 20;

int limit_rows() {
  pc::AdapterKind a = adapter();
  return (a == pc::AdapterKind::EGA || a == pc::AdapterKind::VGA) ? screen_rows() : 25;
}

// The kinds' keys: the commands of the two buttons end the box.
int16_t box_command(Window w, Msg msg, Param p1, Param p2) {
  // Buttons also send their command when they gain or lose the focus, so without the kPressed test
  // merely tabbing to a button would end the box.
  if (msg == Msg::Command && p2 == kPressed) {
    if (uint16_t(p1) == g_first_command) { end_dialog(w, true); return 1; }
    if (uint16_t(p1) == g_second_command) {
      g_declined = true;
      end_dialog(w, false);
      return 1;
    }
  }
  if (msg == Msg::Keyboard && KeyCode(p1) == key::kEsc) {  // backs out, declines nothing
    end_dialog(w, false);
    return 1;
  }
  if (msg == Msg::Keyboard && KeyCode(p1) == key::kEnter) {
    Window f = focus_window();
    // With a button focused, Enter answers as that button: on the second one the result is false
    // and g_declined is true, on the first the result is true. With the focus elsewhere Enter
    // counts as the first button.
    if (f && f->cls == WindowClass::Button && f->control) {
      g_declined = f->control->command == g_second_command;
      end_dialog(w, f->control->command == g_first_command);
      return 1;
    }
    end_dialog(w, true);
    return 1;
  }
  return default_proc(w, msg, p1, p2);
}

}  // namespace

void set_box_dialogs(const BoxDialogs& dialogs) { g_given = dialogs; }

// Refills its static record on each call, so a later set_box_dialogs takes effect the next time a
// box asks for its record.
const BoxDialogs& box_dialogs() {
  static BoxDialogs used;
  used.message_box = g_given.message_box ? g_given.message_box : &builtin_message_box;
  used.slider_box = g_given.slider_box ? g_given.slider_box : &builtin_slider_box;
  used.search_text = g_given.search_text ? g_given.search_text : &builtin_search_text;
  used.replace_text = g_given.replace_text ? g_given.replace_text : &builtin_replace_text;
  return used;
}

int16_t error_box_proc(Window w, Msg msg, Param p1, Param p2) {
  if (msg == Msg::Create) {
    set_window_class(w, WindowClass::ErrorBox);
    return default_proc(w, msg, p1, p2);
  }
  return box_command(w, msg, p1, p2);
}

int16_t message_box_proc(Window w, Msg msg, Param p1, Param p2) {
  if (msg == Msg::Create) {
    set_window_class(w, WindowClass::MessageBox);
    w->attrib &= ~kControlBox;
    return default_proc(w, msg, p1, p2);
  }
  return box_command(w, msg, p1, p2);
}

int16_t yes_no_box_proc(Window w, Msg msg, Param p1, Param p2) {
  if (msg == Msg::Keyboard) {
    KeyCode k = KeyCode(p1);
    // Turned into the same command a pressed button sends, so the answer passes through
    // box_command and N sets g_declined just like the second button.
    if (k == 'Y' || k == 'y' || k == alt_key('Y')) return send_message(w, Msg::Command, g_first_command, kPressed);
    if (k == 'N' || k == 'n' || k == alt_key('N')) return send_message(w, Msg::Command, g_second_command, kPressed);
  }
  return message_box_proc(w, msg, p1, p2);
}

// Fills the shared record, runs the dialog on it and passes on the answer of run_dialog. The check
// for a live box comes before the first write to the record, because the running box still uses
// its fields and text.
bool generic_message(Dialog& record, Window parent, const char* title, std::string_view text,
                     int buttons, BoxKind kind, const char* first_text, const char* second_text,
                     uint16_t first_command, uint16_t second_command, bool modal) {
  (void)parent;
  // One record serves every box. A box asked for while that record is up (help from F1
  // inside a box) cannot be shown without spoiling the first: it is refused with the beep.
  for (Window w : g().top_levels)
    if (w->dialog == &record && w->alive) {
      beep();
      return false;
    }
  // The record keeps a pointer to its text for as long as its box is up.
  static std::map<const Dialog*, std::string> shown_texts;
  // One string per record, so a box over another record leaves this text alone; map elements stay
  // in place when others are added, which keeps body.text valid.
  std::string& shown_text = shown_texts[&record];
  MessageBoxLayout l = lay_out_message_box(title ? title : "", text, buttons, screen_cols(),
                                           limit_rows());
  shown_text = fit_message_text(text, l.text_height, l.text_width);

  Dialog& d = record;
  d.title = title;
  d.col = d.row = -1;
  d.height = int16_t(l.height);
  d.width = int16_t(l.width);
  Control& body = d.controls[0];
  body.height = int16_t(l.text_height);
  body.width = int16_t(l.text_width);
  body.text = shown_text.c_str();
  Control& first = d.controls[1];
  first.col = int16_t(l.first_button_col);
  first.row = int16_t(l.button_row);
  first.text = first_text;
  first.command = first_command;
  Control& second = d.controls[2];
  second.col = int16_t(l.second_button_col);
  second.row = int16_t(l.button_row);
  second.text = second_text;
  // With one button the second control's class is not touched here: it relies on being Normal
  // already, which the reset after run_dialog restores.
  if (buttons == 2) {
    second.command = second_command;
    set_control_class(second, WindowClass::Button);
  }
  first.inactive = second.inactive = false;

  // A box over a different record can open while this one runs. Restoring the pair afterwards lets
  // the outer box recognise its own buttons again.
  uint16_t saved_first = g_first_command, saved_second = g_second_command;
  g_declined = false;
  g_first_command = first_command;
  g_second_command = second_command;
  WindowProc proc = kind == BoxKind::Error ? error_box_proc
                    : kind == BoxKind::YesNo ? yes_no_box_proc : message_box_proc;
  bool result = run_dialog(d, modal, proc);
  g_first_command = saved_first;
  g_second_command = saved_second;
  set_control_class(second, WindowClass::Normal);
  second.command = ID_CANCEL;
  return result;
}

bool last_box_declined() { return g_declined; }

bool error_box(std::string_view text) {
  return generic_message(*box_dialogs().message_box, nullptr,
                         "Error", text, 1, BoxKind::Error,
                         "   OK   ", nullptr, ID_OK, ID_CANCEL, true);
}

bool message_box(const char* title, std::string_view text) {
  return generic_message(*box_dialogs().message_box, nullptr,
                         title, text, 1, BoxKind::Message,
                         "   OK   ", nullptr, ID_OK, ID_CANCEL, true);
}

bool yes_no_box(std::string_view text) {
  return generic_message(*box_dialogs().message_box, nullptr,
                         nullptr, text, 2, BoxKind::YesNo,
                         "  Yes   ", "   No   ", ID_OK, ID_CANCEL, true);
}

Window text_box_window(Window parent, const char* title, std::string_view text, int col, int row,
                       int height, int width, uint8_t attr, bool framed) {
  uint32_t frame = framed ? kHasBorder | kShadow : 0u;
  Window w = create_window(WindowClass::TextBox, title, col, row, height, width, nullptr, parent,
                           nullptr, frame | kSaveSelf | (parent ? uint32_t(kNoClip) : 0u));
  w->fixed_attr = attr;
  w->lines = split_lines(text);
  send_message(w, Msg::Show);
  bring_to_front(w);
  repaint(w);
  return w;
}

Window momentary_message(std::string_view text, uint8_t attr) {
  int height = message_text_height(text, limit_rows());
  int width = message_text_width(text, screen_cols());
  // Two extra rows and columns hold the border: text measured at 3 rows by 20 columns makes a box
  // 5 high and 22 wide.
  Window w = text_box_window(nullptr, nullptr, text, -1, -1, height + 2, width + 2,
                             attr ? attr : attr_of(WindowClass::MessageBox, int(kStd)));
  // The program goes on working while the box is up, so it is pushed to the screen here and not
  // left to a message loop.
  host().present();
  return w;
}

void show_busy() {
  Globals& s = g();
  // Calls do not nest: a second one keeps the box already up, and a single hide_busy removes it.
  if (s.busy && s.busy->alive) return;
  s.busy = momentary_message(" Please wait... ");
}

void hide_busy() {
  Globals& s = g();
  // The box may have been closed by other means, so it is checked first; the pointer is cleared
  // either way.
  if (s.busy && is_window(s.busy)) close_window(s.busy);
  s.busy = nullptr;
}

namespace {

// Notes the cancel and lets the message go on to default_proc; update_slider acts on the flag at
// its next call.
int16_t slider_proc(Window w, Msg msg, Param p1, Param p2) {
  if (msg == Msg::Command && uint16_t(p1) == ID_CANCEL && p2 == kPressed) g_slider_cancelled = true;
  if (msg == Msg::Keyboard && KeyCode(p1) == key::kEsc) g_slider_cancelled = true;
  return default_proc(w, msg, p1, p2);
}

std::string bar_text(int percent) {
  // With 20 cells, 45 percent gives 9 filled and 11 light ones; the division rounds toward zero.
  // The clamp keeps both string lengths from going negative when the percentage is below 0 or
  // above 100.
  int filled = std::clamp(g_slider_length * percent / 100, 0, g_slider_length);
  return std::string(size_t(filled), '\xDB') + std::string(size_t(g_slider_length - filled), '\xB0');
}

}  // namespace

Window slider_box(int length, const char* title, const char* text) {
  Dialog& d = *box_dialogs().slider_box;
  g_slider_length = std::max(length, 1);
  g_slider_cancelled = false;
  std::string t = text ? text : "";
  int title_len = title ? int(std::string_view(title).size()) : 0;
  // The widest part decides, plus 4 columns, with 14 as the least. A 20-cell bar, 7 letters of
  // text and a 4-letter title give max(24, 11, 8, 14) = 24; the bar then starts at column 1 and
  // the button at 7.
  int width = std::max({g_slider_length + 4, int(t.size()) + 4, title_len + 4, 14});
  d.title = title;
  d.width = int16_t(width);
  d.height = 9;
  Control& label = d.controls[0];
  Control& bar = d.controls[1];
  Control& cancel = d.controls[2];
  label.col = int16_t((width - 2 - int(t.size())) / 2);
  label.width = int16_t(std::max<size_t>(t.size(), 1));
  state_of(label).text = t;
  bar.col = int16_t((width - 2 - g_slider_length) / 2);
  bar.width = int16_t(g_slider_length);
  state_of(bar).text = bar_text(0);
  cancel.col = int16_t((width - 10) / 2);
  // Not modal: run_dialog returns with the box still open, so pending repaints and the screen
  // update must happen here before the caller starts its work.
  run_dialog(d, false, slider_proc);
  if (g().repaint_needed) repaint_all();
  host().present();
  // The window is found by its record, since run_dialog gives back no handle; null means no live
  // box came up.
  for (Window w : std::vector<Window>(g().top_levels))
    if (w->dialog == &d && w->alive) return w;
  return nullptr;
}

bool update_slider(Window box, int percent) {
  if (!is_window(box)) return false;
  Dialog& d = *box->dialog;
  if (Window bar = d.controls[1].window) {
    // The temporary string lives until send_message returns, which is enough because the label
    // copies the text on receipt.
    send_message(bar, Msg::SetText, text_param(bar_text(percent).c_str()));
  }
  // Lets waiting keys and clicks reach slider_proc, so a cancel is noticed when the caller reports
  // progress. Their handling can also close the box, hence the second is_window test.
  dispatch_pending();
  if (g_slider_cancelled || !is_window(box)) {
    if (is_window(box)) close_window(box);
    return false;
  }
  // Reaching 100 closes the box but still returns true, so the caller must not take true to mean
  // that the box is still open.
  if (percent >= 100) close_window(box);
  return true;
}

bool critical_error_box(char drive_letter) {
  std::string text = std::string("Error accessing drive ") + drive_letter;
  return generic_message(*box_dialogs().message_box, nullptr,
                         "Error", text, 2, BoxKind::Error,
                         "   OK   ", " Cancel ", ID_OK, ID_CANCEL, true);
}

void out_of_memory_message() { error_box("Out of memory"); }

}  // namespace tk
