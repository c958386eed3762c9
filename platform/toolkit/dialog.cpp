// Dialogs: a window made from a dialog record, its controls made from the entries,
// modal runs, Tab and Shift+Tab, Alt+hot letters, Enter and Esc, help, and access to
// the controls' states, which live with the record between runs.
#include <algorithm>

#include "platform/toolkit/commands.h"
#include "platform/toolkit/editbox.h"
#include "platform/toolkit/internal.h"

namespace tk {

// --- Control states ----------------------------------------------------------------

// A record whose entry got a new text (the application filled it in) starts from that
// text again; text set through set_control_text stays until then.
ControlState& state_of(const Control& c) {
  auto& map = g().control_states;
  // States are keyed by the address of the entry, so a record must stay where it is to find its
  // state again. An existing state is left untouched by try_emplace.
  auto [it, added] = map.try_emplace(&c);
  ControlState& s = it->second;
  std::string_view now = c.text ? std::string_view(c.text) : std::string_view();
  // The pointer is compared and so are the characters, because the application may refill the same
  // buffer. Only the text starts over; list, selection and limit are kept.
  if (added || s.source != c.text || s.source_text != now) {
    s.text = std::string(now);
    s.source = c.text;
    s.source_text = s.text;
  }
  return s;
}

namespace {

// A ComboBox is in both groups: it has an edit field as well as a list, so both halves are copied
// to and from its window.
bool is_text_class(WindowClass cls) {
  return cls == WindowClass::EditBox || cls == WindowClass::ComboBox;
}
bool is_list_class(WindowClass cls) {
  return cls == WindowClass::ListBox || cls == WindowClass::ComboBox ||
         cls == WindowClass::SpinButton || cls == WindowClass::TextBox;
}

}  // namespace

// Copies the state into the live window, by class: edit text, label text, or the title that
// carries a caption. Without a window nothing happens, and the state waits for the next run.
void control_to_window(Control& c) {
  Window w = c.window;
  if (!w) return;
  ControlState& s = state_of(c);
  if (is_text_class(c.cls)) {
    set_edit_text(w, s.text);
    if (s.limit) w->selection = w->selection;  // the limit is read from the state
  } else if (c.cls == WindowClass::Text) {
    send_message(w, Msg::SetText, text_param(s.text.c_str()));
  } else if (c.cls != WindowClass::TextBox) {
    w->title = s.text;
  }
  if (is_list_class(c.cls)) {
    // A TextBox without list lines shows its text split into lines; once it has a list, the list
    // wins.
    if (c.cls == WindowClass::TextBox && s.list.empty()) w->lines = split_lines(s.text);
    else w->lines = s.list;
    w->selection = s.selection;
  }
}

// The reverse copy. It needs a live window, because destroy_window releases the editor that holds
// the typed text.
void window_to_control(Control& c) {
  Window w = c.window;
  if (!w || !w->alive) return;
  ControlState& s = state_of(c);
  if (is_text_class(c.cls)) s.text = edit_text(w);
  // TextBox is left out: its lines may be the split text, and storing them as a list would make
  // control_to_window ignore a text set later.
  if (is_list_class(c.cls) && c.cls != WindowClass::TextBox) {
    s.list = w->lines;
    s.selection = w->selection;
  }
}

// The search starts at the window itself, so a dialog finds itself and a control, or a window
// inside one, finds the dialog around it.
Window dialog_window_of(Window w) {
  for (; w; w = w->parent)
    if (w->dialog) return w;
  return nullptr;
}

Dialog* dialog_of(Window wnd) {
  Window d = dialog_window_of(wnd);
  return d ? d->dialog : nullptr;
}

// The dialog gets the entry's command and the kind of event as one Command message. Windows not
// made from an entry have no command to report and stay silent.
void notify(Window control, int notification) {
  if (!control->control) return;
  Window d = dialog_window_of(control->parent);
  if (d) send_message(d, Msg::Command, control->control->command, notification);
}

namespace {

// A one-line field's whole text marked, the cursor after it: typing replaces it.
void mark_field(Window w) {
  if (!w->alive || !(w->cls == WindowClass::EditBox || w->cls == WindowClass::ComboBox) ||
      (w->attrib & kMultiLine))
    return;
  std::string t = edit_text(w);
  if (t.empty()) return;
  // Lines and columns count from 1 and the block's end lies after the last character: "abc" puts
  // the cursor in column 4 and marks columns 1 to 4.
  set_cursor_position(w, 1, int(t.size()) + 1);
  mark_block(w, Block{1, 1, 1, int(t.size()) + 1});
}

}  // namespace

// The focus comes first, since its handlers may close the window or change the text; mark_field
// then checks that the window is still alive.
void enter_control(Window w) {
  set_focus(w);
  mark_field(w);
}

// The common test for Tab order, hot letters and moving focus off a disabled control. Null is
// allowed and gives false. Labels and boxes don't qualify, while a TextBox does.
bool is_focusable_control(Window w) {
  if (!w || !w->alive || !w->control || !(w->attrib & kVisible) || w->control->inactive) return false;
  switch (w->cls) {
    case WindowClass::EditBox: case WindowClass::ListBox: case WindowClass::ComboBox:
    case WindowClass::SpinButton: case WindowClass::CheckBox: case WindowClass::RadioButton:
    case WindowClass::Button: case WindowClass::TextBox:
      return true;
    default:
      return false;
  }
}

// --- Finding controls ------------------------------------------------------------------

Control* find_control(Dialog& d, uint16_t command) {
  // A label may share its command with the field it names. The first control that isn't a label
  // wins wherever the label stands; the label is returned only when nothing else has the command.
  Control* label = nullptr;
  for (Control& c : d.controls) {
    // An entry of class None ends the list, here and in the other walks over the controls.
    if (c.cls == WindowClass::None) break;
    if (c.command != command) continue;
    if (c.cls != WindowClass::Text) return &c;
    if (!label) label = &c;
  }
  return label;
}

Control* find_control(Dialog& d, uint16_t command, WindowClass cls) {
  for (Control& c : d.controls) {
    if (c.cls == WindowClass::None) break;
    if (c.command == command && c.cls == cls) return &c;
  }
  return nullptr;
}

// Null covers three cases: no such command, no window yet, and a window already closed.
Window control_window(Dialog& d, uint16_t command) {
  Control* c = find_control(d, command);
  return c && c->window && c->window->alive ? c->window : nullptr;
}

std::string control_text(Dialog& d, uint16_t command) {
  Control* c = find_control(d, command);
  if (!c) return "";
  // While the dialog is up, the typed text exists only in the window; the state catches up in
  // window_to_control.
  if (c->window && c->window->alive && is_text_class(c->cls)) return edit_text(c->window);
  return state_of(*c).text;
}

void set_control_text(Dialog& d, uint16_t command, std::string_view text) {
  Control* c = find_control(d, command);
  if (!c) return;
  ControlState& s = state_of(*c);
  s.text = std::string(text);
  // A limit of 0 means none. Otherwise the excess is cut off, so 12 characters with a limit of 8
  // keep the first 8.
  if (s.limit && int(s.text.size()) > s.limit) s.text.resize(size_t(s.limit));
  if (c->window && c->window->alive) {
    control_to_window(*c);
    // The field being typed in was filled in for the user: the next key replaces it.
    if (c->window == g().focus) mark_field(c->window);
    send_message(c->window, Msg::Paint);
  }
}

void set_text_limit(Dialog& d, uint16_t command, int limit) {
  Control* c = find_control(d, command);
  // Setting a limit doesn't shorten text already there; set_control_text applies it the next time
  // it is called.
  if (c) state_of(*c).limit = limit;
}

bool is_checked(Dialog& d, uint16_t command) {
  for (Control& c : d.controls) {
    if (c.cls == WindowClass::None) break;
    if (c.command == command && (c.cls == WindowClass::CheckBox || c.cls == WindowClass::RadioButton))
      return c.set;
  }
  return false;
}

// The mark lives in the record entry, so it works without a window. Each check box or radio button
// with the command is set, and other radio buttons of the group are left alone; push_radio_button
// clears those.
void set_checked(Dialog& d, uint16_t command, bool checked) {
  for (Control& c : d.controls) {
    if (c.cls == WindowClass::None) break;
    if (c.command == command && (c.cls == WindowClass::CheckBox || c.cls == WindowClass::RadioButton)) {
      c.set = checked;
      if (c.window && c.window->alive) send_message(c.window, Msg::Paint);
    }
  }
}

void push_radio_button(Dialog& d, uint16_t command) {
  Control* target = find_control(d, command, WindowClass::RadioButton);
  if (!target) return;
  int i = int(target - d.controls);
  int lo = i, hi = i;
  // A group is an unbroken run of radio buttons and labels. With label, radio, label, radio,
  // button at 3 to 7, pushing 6 gives the run 3 to 6 and clears 4. Two groups therefore need an
  // entry of another class between them.
  auto groupish = [&](int j) {
    return j >= 0 && j < kMaxControls &&
           (d.controls[j].cls == WindowClass::RadioButton || d.controls[j].cls == WindowClass::Text);
  };
  while (groupish(lo - 1)) --lo;
  while (groupish(hi + 1)) ++hi;
  for (int j = lo; j <= hi; ++j) {
    Control& c = d.controls[j];
    if (c.cls != WindowClass::RadioButton) continue;
    c.set = j == i;
    if (c.window && c.window->alive) send_message(c.window, Msg::Paint);
  }
}

void enable_control(Dialog& d, uint16_t command) {
  for (Control& c : d.controls) {
    if (c.cls == WindowClass::None) break;
    if (c.command == command) {
      c.inactive = false;
      if (c.window && c.window->alive) send_message(c.window, Msg::Paint);
    }
  }
}

void disable_control(Dialog& d, uint16_t command) {
  for (Control& c : d.controls) {
    if (c.cls == WindowClass::None) break;
    if (c.command == command) {
      // The flag is set before a new focus is looked for, so the search below can't choose this
      // control again.
      c.inactive = true;
      if (c.window && c.window->alive) {
        if (g().focus == c.window) {
          Window next = nullptr;
          for (Control& o : d.controls) {
            if (o.cls == WindowClass::None) break;
            // The first focusable control in record order takes the focus. If there is none, the
            // focus stays where it is.
            if (is_focusable_control(o.window)) { next = o.window; break; }
          }
          if (next) set_focus(next);
        }
        send_message(c.window, Msg::Paint);
      }
    }
  }
}

// A command that isn't in the dialog counts as not enabled.
bool is_enabled(Dialog& d, uint16_t command) {
  Control* c = find_control(d, command);
  return c && !c->inactive;
}

void set_control_class(Control& c, WindowClass cls) {
  // The record itself changes, so the new class also holds for later runs. A live window switches
  // its behaviour without being created anew.
  c.cls = cls;
  if (c.window && c.window->alive) set_window_class(c.window, cls);
}

// --- Lists ----------------------------------------------------------------------------

void clear_list(Dialog& d, uint16_t command) {
  Control* c = find_control(d, command);
  if (!c) return;
  ControlState& s = state_of(*c);
  // The list exists twice, in the state and in the live window. Both are changed, so a reader gets
  // the same answer whether or not the dialog is up.
  s.list.clear();
  s.selection = -1;
  if (c->window && c->window->alive) {
    c->window->lines.clear();
    c->window->selection = -1;
    c->window->top = 0;
    send_message(c->window, Msg::Paint);
  }
}

void add_list_entry(Dialog& d, uint16_t command, std::string_view text) {
  Control* c = find_control(d, command);
  if (!c) return;
  state_of(*c).list.emplace_back(text);
  if (c->window && c->window->alive) {
    c->window->lines.emplace_back(text);
    send_message(c->window, Msg::Paint);
  }
}

int list_count(Dialog& d, uint16_t command) {
  Control* c = find_control(d, command);
  if (!c) return 0;
  // The live window is asked first, because a window may have changed its own lines since the
  // state was filled.
  if (c->window && c->window->alive) return int(c->window->lines.size());
  return int(state_of(*c).list.size());
}

std::string list_entry(Dialog& d, uint16_t command, int index) {
  Control* c = find_control(d, command);
  if (!c || index < 0) return "";
  // Both sides are the same kind of list, so this binds to one of them without copying. An index
  // outside it gives an empty string.
  const auto& lines = c->window && c->window->alive ? c->window->lines : state_of(*c).list;
  return index < int(lines.size()) ? lines[size_t(index)] : "";
}

int list_selection(Dialog& d, uint16_t command) {
  Control* c = find_control(d, command);
  if (!c) return -1;
  if (c->window && c->window->alive) return c->window->selection;
  return state_of(*c).selection;
}

void set_list_selection(Dialog& d, uint16_t command, int index) {
  Control* c = find_control(d, command);
  if (!c) return;
  state_of(*c).selection = index;
  if (c->window && c->window->alive) set_list_selection(c->window, index);
}

void add_text_line(Window w, std::string_view line) {
  w->lines.emplace_back(line);
  send_message(w, Msg::Paint);
}
void clear_text(Window w) {
  w->lines.clear();
  // Highlights refer to lines by number, so they must go when the lines go.
  w->highlights.clear();
  w->selected_highlight = -1;
  w->top = 0;
  w->selection = -1;
  send_message(w, Msg::Paint);
}
int text_line_count(Window w) { return int(w->lines.size()); }
std::string text_line(Window w, int i) {
  return i >= 0 && i < int(w->lines.size()) ? w->lines[size_t(i)] : "";
}
int list_selection(Window w) { return w->selection; }
void set_list_selection(Window w, int index) {
  // A selection of -1 means none, and larger values stop at the last line: 20 in a list of 10
  // becomes 9. An empty list leaves only -1.
  w->selection = std::clamp(index, -1, int(w->lines.size()) - 1);
  int rows = std::max(client_rect(w).height(), 1);
  if (w->selection >= 0) {
    if (w->selection < w->top) w->top = w->selection;
    if (w->selection >= w->top + rows) w->top = w->selection - rows + 1;
  }
  send_message(w, Msg::Paint);
}
void add_highlight(Window w, int line, int col, int length) {
  // Nothing is painted here, so many highlights can be added in a row; they show at the next
  // paint.
  w->highlights.push_back(Highlight{line, col, length});
}
void clear_highlights(Window w) {
  w->highlights.clear();
  w->selected_highlight = -1;
}
void select_highlight(Window w, int index) {
  w->selected_highlight = index;
  // An index outside the list, such as -1, scrolls nowhere but still repaints, which removes the
  // old mark.
  if (index >= 0 && index < int(w->highlights.size())) scroll_to_line(w, w->highlights[size_t(index)].line);
  send_message(w, Msg::Paint);
}
int top_line(Window w) { return w->top; }
void scroll_to_line(Window w, int line) {
  int rows = std::max(client_rect(w).height(), 1);
  if (line < w->top) w->top = line;
  else if (line >= w->top + rows) w->top = line - rows + 1;
  send_message(w, Msg::Paint);
}

// --- Running dialogs -----------------------------------------------------------------

namespace {

uint32_t control_attributes(WindowClass cls) {
  switch (cls) {
    case WindowClass::ListBox: case WindowClass::TextBox:
      // The border belongs to the window's size, so a list of height 7 in the record shows 5
      // lines.
      return kVisible | kHasBorder | kVScrollBar;
    case WindowClass::Normal:
      return 0;  // a placeholder: never shown
    default:
      return kVisible;
  }
}

void create_controls(Window dlg) {
  Dialog& d = *dlg->dialog;
  Rect client = client_rect(dlg);
  for (Control& c : d.controls) {
    if (c.cls == WindowClass::None) break;
    // create_window picks this up and clears it at once, so it has to be set again for each
    // control.
    g().creating_control = &c;
    c.window = nullptr;
    // A combo box is its one-line field; its height is the list's when it drops.
    int height = c.cls == WindowClass::ComboBox ? 1 : std::max<int>(c.height, 1);
    // Positions in the record count from the dialog's client area. The visible bit is held back so
    // that no Show is sent for a control that is still empty.
    Window w = create_window(c.cls, nullptr, client.left + c.col, client.top + c.row,
                             height, std::max<int>(c.width, 1), nullptr, dlg,
                             nullptr, control_attributes(c.cls) & ~kVisible);
    c.window = w;
    // control_to_window works through c.window, so the pointer must be stored first.
    control_to_window(c);
    if (control_attributes(c.cls) & kVisible) w->attrib |= kVisible;
  }
  // The visible bits were set directly, so one relayout serves the whole dialog instead of one per
  // control.
  relayout();
}

std::vector<Window> focus_order(Dialog& d) {
  std::vector<Window> out;
  for (int i = 0; i < kMaxControls && d.controls[i].cls != WindowClass::None; ++i) {
    Control& c = d.controls[i];
    if (!is_focusable_control(c.window)) continue;
    if (c.cls == WindowClass::RadioButton) {
      // A radio group is one stop: its pushed button (or its first).
      int lo = i;
      while (lo > 0 && (d.controls[lo - 1].cls == WindowClass::RadioButton ||
                        d.controls[lo - 1].cls == WindowClass::Text))
        --lo;
      int hi = i;
      while (hi + 1 < kMaxControls && (d.controls[hi + 1].cls == WindowClass::RadioButton ||
                                       d.controls[hi + 1].cls == WindowClass::Text))
        ++hi;
      // The first focusable button is taken, then replaced by a pushed one. With buttons 3, 4, 5
      // and 4 pushed, stop goes from none to 3, then 4, and stays there.
      int stop = -1;
      for (int j = lo; j <= hi; ++j)
        if (d.controls[j].cls == WindowClass::RadioButton && is_focusable_control(d.controls[j].window) &&
            (stop < 0 || d.controls[j].set) && (stop < 0 || !d.controls[stop].set))
          stop = j;
      // The group is examined for each of its buttons, but only the one that is the stop gets into
      // the order, so it appears once.
      if (stop != i) continue;
    }
    out.push_back(c.window);
  }
  return out;
}

void move_focus(Window dlg, int dir) {
  std::vector<Window> order = focus_order(*dlg->dialog);
  if (order.empty()) return;
  Window f = g().focus;
  auto it = std::find(order.begin(), order.end(), f);
  if (it == order.end() && f && f->control) {
    // A radio button that is not the group's stop: find its group's stop.
    for (size_t i = 0; i < order.size(); ++i)
      if (order[i]->control && order[i]->control->cls == WindowClass::RadioButton &&
          std::abs(int(order[i]->control - f->control)) < 8) {
        // The nearby radio button stands in for the focused one, so Tab leaves the group from
        // there instead of starting again at the first control.
        it = order.begin() + long(i);
        break;
      }
  }
  size_t i = it == order.end() ? 0 : size_t(it - order.begin());
  size_t n = order.size();
  // Adding n keeps the sum positive before the remainder is taken. With 4 stops, going back from 0
  // gives (0 + 4 + 3) % 4 = 3, and going forward from 3 gives 0. A focus outside the order starts
  // at 0.
  size_t next = it == order.end() ? 0 : (i + n + size_t(dir + int(n))) % n;
  enter_control(order[next]);
}

// Alt+letter (or a letter where typing means nothing): the control with that hot letter.
bool hot_letter_key(Window dlg, char letter) {
  Dialog& d = *dlg->dialog;
  for (int i = 0; i < kMaxControls && d.controls[i].cls != WindowClass::None; ++i) {
    Control& c = d.controls[i];
    // The window's title is preferred because it holds the current caption, which may differ from
    // the text in the record.
    const char* text = c.window ? c.window->title.c_str() : c.text;
    if (c.cls == WindowClass::Text && c.window && !c.window->title.empty()) text = c.window->title.c_str();
    if (!text || hot_letter(text) != letter || c.inactive) continue;
    Window target = c.window;
    if (c.cls == WindowClass::Text || c.cls == WindowClass::Box) {
      target = nullptr;
      // The label's control: the one with its command, else the next one after it.
      for (int j = 0; j < kMaxControls && d.controls[j].cls != WindowClass::None; ++j)
        if (j != i && d.controls[j].command == c.command && c.command != 0 &&
            is_focusable_control(d.controls[j].window)) { target = d.controls[j].window; break; }
      // This runs only if no focusable control shares the label's command, and it looks only at
      // entries after the label.
      for (int j = i + 1; !target && j < kMaxControls && d.controls[j].cls != WindowClass::None; ++j)
        if (is_focusable_control(d.controls[j].window)) target = d.controls[j].window;
    }
    // A match that leads to no usable control doesn't end the search, so a later control with the
    // same letter still gets its turn.
    if (!target || !is_focusable_control(target)) continue;
    switch (target->cls) {
      case WindowClass::Button:
        set_focus(target);
        // Moving the focus sends messages that may close the dialog, so the window is checked
        // before it is used.
        if (target->alive) press_button(target);
        break;
      case WindowClass::CheckBox:
        set_focus(target);
        if (target->alive) toggle_check_box(target);
        break;
      case WindowClass::RadioButton:
        set_focus(target);
        if (target->alive) push_radio(target);
        break;
      default:
        enter_control(target);
        break;
    }
    return true;
  }
  return false;
}

void dialog_help(Window dlg) {
  Globals& s = g();
  if (!s.help) return;
  // The focused control's topic is tried first. If it has none, or the help call reports failure,
  // the dialog's own topic is used.
  Window f = s.focus;
  if (f && f->control && f->control->help && is_ancestor(dlg, f) && s.help(dlg, f->control->help))
    return;
  if (dlg->dialog && dlg->dialog->help) s.help(dlg, dlg->dialog->help);
}

}  // namespace

int16_t dialog_proc(Window w, Msg msg, Param p1, Param p2) {
  Globals& s = g();
  switch (msg) {
    case Msg::Create:
      // The controls are made while the dialog is being created, so a window procedure finds them
      // in place when InitDialog arrives.
      if (w->dialog) create_controls(w);
      return 1;
    case Msg::InitDialog:
      return 1;
    case Msg::Paint:
      fill_client(w, ' ', class_attr(w, kStd));
      return 1;
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      // During a move or resize the keys belong to normal_proc; otherwise Enter or Esc would
      // answer the dialog in the middle of it.
      if (s.dragging) return normal_proc(w, msg, p1, p2);
      switch (k) {
        case key::kTab: move_focus(w, 1); return 1;
        case key::kShiftTab: move_focus(w, -1); return 1;
        // Esc goes out as a Command message instead of ending the dialog directly, so the dialog's
        // own procedure can act on it or refuse.
        case key::kEsc: send_message(w, Msg::Command, ID_CANCEL, 0); return 1;
        case key::kEnter: {
          Window f = s.focus;
          // Enter presses the focused button, whichever it is; anywhere else in the dialog it
          // means OK.
          if (f && f->cls == WindowClass::Button && is_ancestor(w, f)) press_button(f);
          else send_message(w, Msg::Command, ID_OK, 0);
          return 1;
        }
        case key::kF1: dialog_help(w); return 1;
        case key::kAltMinus:
          if (w->attrib & kControlBox) open_system_menu(w);
          return 1;
        default: break;
      }
      char letter = alt_letter(k);
      // A plain letter works as a hot letter only where it isn't typing: not in an edit field, a
      // combo box or a list. On a check box, "a" acts like Alt+A.
      if (!letter && k > ' ' && k < 0x7F && s.focus &&
          !(s.focus->cls == WindowClass::EditBox || s.focus->cls == WindowClass::ComboBox ||
            s.focus->cls == WindowClass::ListBox))
        letter = char(std::toupper(k));
      if (letter && w->dialog) hot_letter_key(w, letter);
      return 1;
    }
    case Msg::Command: {
      int note = int(p2);
      // Enter in a field or a choice in a list counts as OK. It is sent again as a command, so the
      // window procedure sees one kind of OK whatever caused it.
      if (note == kEditEnter || note == kListChoose) {
        send_message(w, Msg::Command, ID_OK, 0);
        return 1;
      }
      // Other notifications are for the dialog's own procedure; here they must not be taken for a
      // press.
      if (note != kPressed) return 1;
      switch (uint16_t(p1)) {
        case ID_OK: end_dialog(w, true); return 1;
        case ID_CANCEL: end_dialog(w, false); return 1;
        case ID_HELP:
          if (s.help && w->dialog && w->dialog->help) s.help(w, w->dialog->help);
          return 1;
        case ID_SYSCLOSE: end_dialog(w, false); return 1;
        default: return normal_proc(w, msg, p1, p2);
      }
    }
    case Msg::Close:
      // A running modal dialog is only marked as ended here. run_dialog still has to read the
      // controls, and sends Close again afterwards with the marks set so that it gets past this
      // test.
      if (w->modal && !w->ended) {
        end_dialog(w, false);
        return 1;
      }
      return normal_proc(w, msg, p1, p2);
    case Msg::ShiftChanged:
    case Msg::AddStatus:
      return 1;
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

void end_dialog(Window w, bool accepted) {
  Window d = dialog_window_of(w);
  // The first answer counts; a later call, such as a close arriving after OK, changes nothing.
  if (!d || d->ended) return;
  d->ended = true;
  d->accepted = accepted;
  // A modeless dialog has no loop waiting for it, so the values are taken from the windows here,
  // before Close destroys them. For a modal one run_dialog does this after its loop.
  if (!d->modal) {
    for (Control& c : d->dialog->controls) {
      if (c.cls == WindowClass::None) break;
      window_to_control(c);
    }
    send_message(d, Msg::Close);
  }
}

bool run_dialog(Dialog& dialog, bool modal, WindowProc proc, void* user_data) {
  Globals& s = g();
  struct Saved {
    ControlState state;
    uint8_t set;
  };
  std::vector<Saved> saved;
  for (Control& c : dialog.controls) {
    if (c.cls == WindowClass::None) break;
    // The snapshot is taken before the windows exist, so a cancelled run can put back texts,
    // lists, selections and marks as they were.
    saved.push_back(Saved{state_of(c), c.set});
  }
  Window before = s.focus;
  close_menus();
  uint32_t attrib = kHasBorder | kShadow | kMovable | kControlBox | kSaveSelf;
  if (dialog.title && *dialog.title) attrib |= kHasTitleBar;
  s.creating_dialog = &dialog;
  // The attributes leave out kVisible, so the dialog stays hidden while its controls are made and
  // InitDialog fills them in.
  Window w = create_window(WindowClass::Dialog, dialog.title, dialog.col, dialog.row,
                           dialog.height, dialog.width, nullptr, nullptr, proc, attrib,
                           user_data);
  if (!w->alive) return false;
  w->modal = modal;
  send_message(w, Msg::InitDialog);
  // The handler of InitDialog may have closed the dialog; a run that never began counts as not
  // accepted.
  if (!w->alive) return false;
  send_message(w, Msg::Show);
  bring_to_front(w);
  // The order is worked out only now, because InitDialog may have enabled or disabled controls and
  // hidden ones don't count.
  std::vector<Window> order = focus_order(dialog);
  Window first = nullptr;
  // The user starts at the first control that isn't a button; a dialog with buttons alone starts
  // at the first of them.
  for (Window c : order)
    if (c->control && c->cls != WindowClass::Button) { first = c; break; }
  if (!first && !order.empty()) first = order.front();
  if (first) enter_control(first);
  else set_focus(w);
  // For a modeless dialog, true means that it is up, not that it was accepted.
  if (!modal) return true;
  s.modal_stack.push_back(w);
  // The nested loop ends on an answer, on the window's death, or when dispatch_message returns
  // false after a stop or the end of input. Without an answer the run counts as cancelled.
  while (w->alive && !w->ended && dispatch_message()) {
  }
  s.modal_stack.pop_back();
  bool accepted = w->ended && w->accepted;
  for (Control& c : dialog.controls) {
    if (c.cls == WindowClass::None) break;
    window_to_control(c);
  }
  if (!accepted) {
    size_t i = 0;
    for (Control& c : dialog.controls) {
      if (c.cls == WindowClass::None || i >= saved.size()) break;
      // The controls were read back just above, so a cancelled run overwrites those values with
      // the snapshot. Both walks stop at the same None entry, which keeps the indices in step.
      state_of(c) = saved[i].state;
      c.set = saved[i].set;
      ++i;
    }
  }
  if (w->alive) {
    // With modal off and ended on, dialog_proc passes this Close on to normal_proc instead of
    // answering it with end_dialog.
    w->modal = false;
    w->ended = true;
    send_message(w, Msg::Close);
  }
  for (Control& c : dialog.controls) {
    if (c.cls == WindowClass::None) break;
    // The record outlives the run, so its window pointers are cleared; the access functions then
    // work on the stored states.
    c.window = nullptr;
  }
  // The window that had the focus may have been closed during the run, so it is looked up before
  // use.
  if (before && is_window(before)) set_focus(before);
  // The caller may work on before the loop runs again: the screen shows what the
  // dialog covered from now on.
  if (g().repaint_needed) repaint_all();
  return accepted;
}

}  // namespace tk
