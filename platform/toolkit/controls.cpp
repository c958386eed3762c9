// Dialog controls and the list and text boxes they are built on: labels, buttons,
// check boxes, radio buttons, group boxes, spin buttons, combo boxes, list boxes and
// text boxes (the help window's, with highlighted links).
#include <algorithm>

#include "platform/base/strings.h"
#include "platform/toolkit/commands.h"
#include "platform/toolkit/editbox.h"
#include "platform/toolkit/internal.h"

namespace tk {

namespace {

// Paints the dialog controls and turns keys and clicks on them into notifications. The window
// procedures handle their own messages and pass the rest down a chain: spin buttons to the list
// box, lists and labels to the text box, and from there to normal_proc, while combo boxes rest on
// the edit box. Lists, spin buttons and text boxes share the key handling in move_in_lines. Lines,
// selection and top line sit in the window, the checked mark in its control. Handlers reached
// through notify or set_focus may close a window, so alive is tested before a press or choice
// follows.
bool has_focus(Window w) { return g().focus == w; }

// Grays the foreground and keeps the background: 0x1F becomes 0x18. Text already dark gray takes
// light gray instead, so 0x78 becomes 0x77 and still looks different.
uint8_t dimmed(uint8_t attr) {
  return uint8_t((attr & 0xF0) | ((attr & 0x0F) == 0x08 ? 0x07 : 0x08));
}

bool inactive(Window w) { return w->control && w->control->inactive; }

int visible_rows(Window w) { return std::max(client_rect(w).height(), 1); }

void keep_selection_visible(Window w) {
  int rows = visible_rows(w);
  if (w->selection < 0) return;
  if (w->selection < w->top) w->top = w->selection;
  if (w->selection >= w->top + rows) w->top = w->selection - rows + 1;
}

void paint_lines(Window w, bool list) {
  Rect c = client_rect(w);
  uint8_t std_a = class_attr(w, kStd), sel_a = class_attr(w, kSelect),
          hi_a = class_attr(w, kHighlight);
  int n = int(w->lines.size());
  // The lines may have been replaced by fewer since the last painting, so top is brought back into
  // range; an empty window gets 0.
  w->top = std::clamp(w->top, 0, std::max(n - 1, 0));
  for (int r = 0; r < c.height(); ++r) {
    int line = w->top + r;
    // Rows past the last line are painted as blanks to wipe what stood there.
    std::string text = line < n ? w->lines[size_t(line)] : "";
    uint8_t a = (list && line == w->selection && line < n) ? sel_a : std_a;
    put_text(w, c.left, c.top + r, text, a, c.width());
    if (list) continue;
    for (size_t h = 0; h < w->highlights.size(); ++h) {
      const Highlight& hl = w->highlights[h];
      if (hl.line != line) continue;
      uint8_t ha = int(h) == w->selected_highlight ? sel_a : hi_a;
      // A highlight is cut at the window's right edge and padded with blanks where it reaches past
      // the end of its line.
      for (int i = 0; i < hl.length && hl.col + i < c.width(); ++i)
        put_cell(w, c.left + hl.col + i, c.top + r, uint8_t(text.size() > size_t(hl.col + i) ? text[size_t(hl.col + i)] : ' '), ha);
    }
  }
  w->scroll_total = n;
  w->scroll_pos = list && w->selection >= 0 ? w->selection : w->top;
  draw_scroll_bars(w);
}

// Keys that scroll a text box or move a list selection; true when used.
bool move_in_lines(Window w, KeyCode k, bool list) {
  int n = int(w->lines.size());
  int rows = visible_rows(w);
  // Lists move their selection, text boxes their top line, through the same code. With 30 lines
  // and 10 rows the last position is 29 for a list but 20 for a text box, where the final page
  // then fills the window.
  int& pos = list ? w->selection : w->top;
  int old = pos;
  int last = list ? n - 1 : std::max(n - rows, 0);
  switch (k) {
    case key::kUp: pos = std::max(pos - 1, 0); break;
    case key::kDown: pos = std::min(pos + 1, last); break;
    case key::kPgUp: pos = std::max(pos - rows, 0); break;
    case key::kPgDn: pos = std::min(pos + rows, last); break;
    case key::kHome: case key::kCtrlHome: pos = 0; break;
    case key::kEnd: case key::kCtrlEnd: pos = last; break;
    default: return false;
  }
  // The arithmetic above can leave 0 in an empty list, so its selection is put back to -1, meaning
  // none.
  if (n == 0) pos = list ? -1 : 0;
  if (list) keep_selection_visible(w);
  send_message(w, Msg::Paint);
  // Told after the repaint, and just when the selection really moved; at either end the key still
  // counts as used.
  if (list && pos != old) notify(w, kListSelection);
  return true;
}

void drop_combo(Window combo);

}  // namespace

std::vector<std::string> split_lines(std::string_view text) {
  // Empty text yields no lines at all, which text_proc and the list code test for with
  // lines.empty().
  if (text.empty()) return {};
  return base::split(text, '\n');
}

// --- Text boxes and list boxes --------------------------------------------------

int16_t text_box_proc(Window w, Msg msg, Param p1, Param p2) {
  switch (msg) {
    case Msg::Create:
      if (w->control) control_to_window(*w->control);
      return 1;
    case Msg::SetText: {
      const char* t = param_text(p1);
      w->lines = split_lines(t ? t : "");
      w->top = 0;
      send_message(w, Msg::Paint);
      return 1;
    }
    case Msg::Paint:
      paint_lines(w, false);
      return 1;
    case Msg::Border:
      draw_frame(w);
      draw_scroll_bars(w);
      return 1;
    case Msg::Keyboard:
      if (move_in_lines(w, KeyCode(p1), false)) return 1;
      return normal_proc(w, msg, p1, p2);
    case Msg::SetFocus:
      if (w->control) notify(w, p1 ? kEnterFocus : kLeaveFocus);
      return normal_proc(w, msg, p1, p2);
    case Msg::LeftButton:
    case Msg::DoubleClick: {
      if (w->cls != WindowClass::TextBox) return normal_proc(w, msg, p1, p2);
      Rect c = client_rect(w);
      // Clicks outside the text go on as plain clicks, so a double click on the frame acts like a
      // single one.
      if (!c.contains(int(p1), int(p2))) return normal_proc(w, Msg::LeftButton, p1, p2);
      if (g().focus != w && w->control) set_focus(w);
      w->click_line = w->top + int(p2) - c.top;
      w->click_col = int(p1) - c.left;
      if (w->control) notify(w, msg == Msg::DoubleClick ? kTextDoubleClick : kTextClick);
      return 1;
    }
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

bool last_text_click(Window w, int& line, int& col) {
  if (w->click_line < 0 || w->click_line >= int(w->lines.size())) return false;
  line = w->click_line;
  col = w->click_col;
  return true;
}

int16_t list_box_proc(Window w, Msg msg, Param p1, Param p2) {
  switch (msg) {
    case Msg::Paint:
      paint_lines(w, true);
      return 1;
    case Msg::SetFocus:
      // Entering a list without a selection marks the first entry, with no kListSelection sent.
      if (p1 && w->selection < 0 && !w->lines.empty()) {
        w->selection = 0;
        send_message(w, Msg::Paint);
      }
      return text_box_proc(w, msg, p1, p2);
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      if (move_in_lines(w, k, true)) return 1;
      if (k == key::kEnter && w->control) {
        if (w->selection >= 0) notify(w, kListChoose);
        return 1;
      }
      // A letter moves to the next entry that starts with it.
      if (k > ' ' && k < 0x7F && !w->lines.empty()) {
        char c = char(std::toupper(k));
        int n = int(w->lines.size());
        // Starts after the selection and wraps: with 5 entries and selection 3 it looks at 4, 0,
        // 1, 2, 3, so pressing a letter again steps through the entries that share it.
        for (int i = 1; i <= n; ++i) {
          int j = (std::max(w->selection, 0) + i) % n;
          const std::string& s = w->lines[size_t(j)];
          // Skips leading spaces and opening brackets, so an entry such as [Docs] is found under
          // D.
          size_t first = s.find_first_not_of("[ ");
          if (first != std::string::npos && std::toupper(s[first]) == c) {
            w->selection = j;
            keep_selection_visible(w);
            send_message(w, Msg::Paint);
            notify(w, kListSelection);
            return 1;
          }
        }
        return 1;
      }
      return normal_proc(w, msg, p1, p2);
    }
    case Msg::LeftButton: {
      if (scroll_click_at(w, int(p1), int(p2))) return 1;
      if (g().focus != w) set_focus(w);
      Rect c = client_rect(w);
      if (c.contains(int(p1), int(p2))) {
        int line = w->top + int(p2) - c.top;
        if (line < int(w->lines.size()) && line != w->selection) {
          w->selection = line;
          send_message(w, Msg::Paint);
          notify(w, kListSelection);
        }
        return 1;
      }
      return normal_proc(w, msg, p1, p2);
    }
    case Msg::DoubleClick: {
      Rect c = client_rect(w);
      if (c.contains(int(p1), int(p2))) {
        // The click part selects the line under the pointer; its notification may close the
        // window, so alive is tested before the choice is sent.
        send_message(w, Msg::LeftButton, p1, p2);
        if (w->selection >= 0 && w->alive) notify(w, kListChoose);
        return 1;
      }
      return normal_proc(w, msg, p1, p2);
    }
    default:
      return text_box_proc(w, msg, p1, p2);
  }
}

// --- Labels, group boxes, buttons, check boxes, radio buttons ---------------------

int16_t text_proc(Window w, Msg msg, Param p1, Param p2) {
  switch (msg) {
    case Msg::Paint: {
      Rect r = w->rect;
      uint8_t a = class_attr(w, kStd);
      // A label without text shows its text lines (the path text, the message lines).
      if (w->lines.empty() || (w->lines.size() == 1 && w->lines[0].empty())) {
        put_hot_text(w, r.left, r.top, w->title, inactive(w) ? dimmed(a) : a,
                     inactive(w) ? dimmed(a) : class_attr(w, kHighlight), r.width());
        for (int row = r.top + 1; row <= r.bottom; ++row) put_text(w, r.left, row, "", a, r.width());
      } else {
        for (int i = 0; i < r.height(); ++i)
          put_text(w, r.left, r.top + i, i < int(w->lines.size()) ? w->lines[size_t(i)] : "", a,
                   r.width());
      }
      return 1;
    }
    case Msg::SetText: {
      const char* t = param_text(p1);
      w->title = "";
      w->lines = split_lines(t ? t : "");
      // One line with a hot letter mark becomes the title, which Paint draws through put_hot_text;
      // other text stays in lines and is drawn plain.
      if (w->lines.size() == 1 && w->lines[0].find('~') != std::string::npos) {
        w->title = w->lines[0];
        w->lines.clear();
      }
      send_message(w, Msg::Paint);
      return 1;
    }
    case Msg::Border:
      return 1;
    case Msg::Keyboard:
      return normal_proc(w, msg, p1, p2);
    case Msg::LeftButton:
      return 1;
    default:
      return text_box_proc(w, msg, p1, p2);
  }
}

int16_t box_proc(Window w, Msg msg, Param p1, Param p2) {
  switch (msg) {
    case Msg::Paint: {
      Rect r = w->rect;
      uint8_t a = class_attr(w, kStd);
      // Clears the inside, so controls within the frame have to be painted after it; the title
      // comes last because it overwrites the top edge.
      for (int row = r.top + 1; row < r.bottom; ++row) put_text(w, r.left + 1, row, "", a, r.width() - 2);
      draw_box(w, r, false, class_attr(w, kFrame));
      if (!w->title.empty()) put_hot_text(w, r.left + 1, r.top, w->title, a, class_attr(w, kHighlight), -1);
      return 1;
    }
    case Msg::Border:
    case Msg::LeftButton:
      return 1;
    case Msg::Create:
      if (w->control) control_to_window(*w->control);
      return 1;
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

void press_button(Window b) {
  if (!b->control || b->control->inactive) {
    beep();
    return;
  }
  notify(b, kPressed);
}

int16_t button_proc(Window w, Msg msg, Param p1, Param p2) {
  switch (msg) {
    case Msg::Create:
      if (w->control) control_to_window(*w->control);
      return 1;
    case Msg::Paint: {
      Rect r = w->rect;
      uint8_t a = class_attr(w, has_focus(w) ? kSelect : kStd);
      uint8_t h = class_attr(w, kHighlight);
      // Inactive wins over focus, and the hot letter is dimmed with the rest.
      if (inactive(w)) a = h = dimmed(class_attr(w, kStd));
      put_hot_text(w, r.left, r.top, w->title, a, has_focus(w) ? a : h, r.width());
      return 1;
    }
    case Msg::Border:
      return 1;
    case Msg::SetFocus:
      send_message(w, Msg::Paint);
      if (w->control) notify(w, p1 ? kEnterFocus : kLeaveFocus);
      return normal_proc(w, msg, p1, p2);
    case Msg::Keyboard:
      if (KeyCode(p1) == key::kSpace || KeyCode(p1) == key::kEnter) {
        press_button(w);
        return 1;
      }
      return normal_proc(w, msg, p1, p2);
    case Msg::LeftButton:
    case Msg::DoubleClick:
      if (inactive(w)) {
        beep();
        return 1;
      }
      set_focus(w);
      // Taking the focus sends notifications whose handlers may close the dialog, so the press
      // follows just if the window survived.
      if (w->alive) press_button(w);
      return 1;
    case Msg::SetText: {
      const char* t = param_text(p1);
      w->title = t ? t : "";
      send_message(w, Msg::Paint);
      return 1;
    }
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

void toggle_check_box(Window w) {
  if (!w->control || w->control->inactive) return;
  // Flipped before notify, so the receiver reads the new state.
  w->control->set = !w->control->set;
  send_message(w, Msg::Paint);
  notify(w, kPressed);
}

void push_radio(Window w) {
  if (!w->control || w->control->inactive) return;
  Dialog* d = dialog_of(w);
  if (!d) return;
  push_radio_button(*d, w->control->command);
  notify(w, kPressed);
}

namespace {

int16_t mark_box_proc(Window w, Msg msg, Param p1, Param p2, bool radio) {
  switch (msg) {
    case Msg::Create:
      return 1;
    case Msg::Paint: {
      Rect r = w->rect;
      bool on = w->control && w->control->set;
      uint8_t a = class_attr(w, has_focus(w) ? kSelect : kStd);
      if (inactive(w)) a = dimmed(class_attr(w, kStd));
      std::string s = radio ? (on ? "(\x07)" : "( )") : (on ? "[X]" : "[ ]");
      put_text(w, r.left, r.top, s, a, r.width());
      if (has_focus(w)) place_cursor(w, r.left + 1, r.top);
      return 1;
    }
    case Msg::Border:
      return 1;
    case Msg::SetFocus:
      if (p1) place_cursor(w, w->rect.left + 1, w->rect.top);
      else w->wants_cursor = false;
      send_message(w, Msg::Paint);
      if (w->control) notify(w, p1 ? kEnterFocus : kLeaveFocus);
      return normal_proc(w, msg, p1, p2);
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      if (k == key::kSpace) {
        radio ? push_radio(w) : toggle_check_box(w);
        return 1;
      }
      if (radio && (k == key::kUp || k == key::kDown || k == key::kLeft || k == key::kRight)) {
        // Arrows move through the group, pushing as they go.
        Dialog* d = dialog_of(w);
        Control* c = w->control;
        if (!d || !c) return 1;
        // An index by pointer difference, which needs the control to lie in this dialog's controls
        // array.
        int i = int(c - d->controls);
        int dir = (k == key::kUp || k == key::kLeft) ? -1 : 1;
        int lo = i, hi = i;
        // A group is the unbroken run of radio buttons and labels around this one; a control of
        // another class ends it. The bounds test comes first so the array is not read outside.
        auto groupish = [&](int j) {
          return j >= 0 && j < kMaxControls && (d->controls[j].cls == WindowClass::RadioButton ||
                                                d->controls[j].cls == WindowClass::Text);
        };
        while (groupish(lo - 1)) --lo;
        while (groupish(hi + 1)) ++hi;
        // Steps from the current button and wraps at the ends: in a group from 2 to 6, Down on 6
        // goes to 7 and so to 2. Labels, inactive buttons and those without a window are passed
        // over, and coming back to the start changes nothing.
        for (int j = i + dir; j != i; j += dir) {
          if (j < lo) j = hi;
          if (j > hi) j = lo;
          if (j == i) break;
          Control& o = d->controls[j];
          if (o.cls == WindowClass::RadioButton && !o.inactive && o.window) {
            set_focus(o.window);
            push_radio(o.window);
            break;
          }
        }
        return 1;
      }
      return normal_proc(w, msg, p1, p2);
    }
    case Msg::LeftButton:
    case Msg::DoubleClick:
      if (inactive(w)) return 1;
      set_focus(w);
      if (w->alive) radio ? push_radio(w) : toggle_check_box(w);
      return 1;
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

}  // namespace

int16_t check_box_proc(Window w, Msg msg, Param p1, Param p2) {
  return mark_box_proc(w, msg, p1, p2, false);
}
int16_t radio_button_proc(Window w, Msg msg, Param p1, Param p2) {
  return mark_box_proc(w, msg, p1, p2, true);
}

// --- Spin buttons and combo boxes ---------------------------------------------------

int16_t spin_button_proc(Window w, Msg msg, Param p1, Param p2) {
  switch (msg) {
    case Msg::Paint: {
      Rect r = w->rect;
      uint8_t a = class_attr(w, has_focus(w) ? kSelect : kStd);
      // The value is the selected line, or blank without a valid selection. The last two cells are
      // kept for the up and down arrows.
      std::string v = w->selection >= 0 && w->selection < int(w->lines.size())
                          ? w->lines[size_t(w->selection)] : "";
      put_text(w, r.left, r.top, v, a, r.width() - 2);
      put_cell(w, r.right - 1, r.top, 0x1E, class_attr(w, kStd));
      put_cell(w, r.right, r.top, 0x1F, class_attr(w, kStd));
      if (has_focus(w)) place_cursor(w, r.left, r.top);
      return 1;
    }
    case Msg::SetFocus:
      if (p1) place_cursor(w, w->rect.left, w->rect.top);
      else w->wants_cursor = false;
      send_message(w, Msg::Paint);
      if (w->control) notify(w, p1 ? kEnterFocus : kLeaveFocus);
      return normal_proc(w, msg, p1, p2);
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      // Left and Right act as Up and Down by being translated first.
      if (k == key::kLeft || k == key::kRight) k = k == key::kLeft ? key::kUp : key::kDown;
      if (move_in_lines(w, k, true)) return 1;
      return normal_proc(w, msg, p1, p2);
    }
    case Msg::LeftButton:
    case Msg::DoubleClick: {
      set_focus(w);
      int col = int(p1);
      // The next to last cell steps up and the last one down; elsewhere a click just takes the
      // focus.
      if (col == w->rect.right - 1) move_in_lines(w, key::kUp, true);
      else if (col == w->rect.right) move_in_lines(w, key::kDown, true);
      return 1;
    }
    default:
      return list_box_proc(w, msg, p1, p2);
  }
}

namespace {

// The list of an open combo box: a list box below the field.
int16_t combo_list_proc(Window w, Msg msg, Param p1, Param p2) {
  // Still unset while create_window runs, as drop_combo fills in opener afterwards, hence the null
  // tests below.
  Window combo = w->opener;
  auto take = [&](bool accept) {
    if (accept && w->selection >= 0 && combo && combo->alive) {
      set_edit_text(combo, w->lines[size_t(w->selection)]);
      combo->selection = w->selection;
      notify(combo, kListSelection);
    }
    if (combo && combo->alive) {
      // Cleared before the focus moves, so that the list's SetFocus branch does not post a second
      // Close. The list closes last because its lines and selection are needed until then.
      combo->dropped = false;
      set_focus(combo);
    }
    send_message(w, Msg::Close);
  };
  switch (msg) {
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      if (k == key::kEnter) { take(true); return 1; }
      if (k == key::kEsc || k == key::kTab) { take(false); return 1; }
      if (move_in_lines(w, k, true)) return 1;
      return 1;
    }
    case Msg::LeftButton:
      list_box_proc(w, msg, p1, p2);
      take(true);
      return 1;
    case Msg::SetFocus:
      // The focus went elsewhere, not back to the field, so the list gives up without a choice.
      // Close is posted, not sent, because the focus change is still under way.
      if (!p1 && combo && combo->dropped && w->alive && g().focus != combo) {
        combo->dropped = false;
        post_message(w, Msg::Close);
      }
      return normal_proc(w, msg, p1, p2);
    default:
      return list_box_proc(w, msg, p1, p2);
  }
}

void drop_combo(Window combo) {
  if (combo->dropped || combo->lines.empty()) return;
  Rect r = combo->rect;
  // Two rows go to the border. 20 entries with a control height of 10 give 10, showing 8 of them;
  // 2 entries give 4. The least is 3, one entry.
  int height = std::min(int(combo->lines.size()) + 2, std::max(combo->control ? combo->control->height : 8, 3));
  Window list = create_window(WindowClass::ListBox, nullptr, r.left, r.top + 1, height, r.width(),
                              nullptr, nullptr, combo_list_proc,
                              kHasBorder | kVScrollBar | kNoClip);
  list->opener = combo;
  list->lines = combo->lines;
  // No selection (-1) opens on the first entry; the early return has made sure there is at least
  // one line.
  list->selection = std::clamp(combo->selection, 0, int(list->lines.size()) - 1);
  combo->dropped = true;
  send_message(list, Msg::Show);
  set_focus(list);
}

}  // namespace

int16_t combo_box_proc(Window w, Msg msg, Param p1, Param p2) {
  switch (msg) {
    case Msg::Paint: {
      int16_t r = edit_box_proc(w, msg, p1, p2);
      // Put on top of the painted edit field: the last cell holds the down arrow.
      put_cell(w, w->rect.right, w->rect.top, 0x19, class_attr(w, kFrame));
      return r;
    }
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      if (k == key::kDown || k == extended(0xA0) /* Alt+Down */) {
        drop_combo(w);
        return 1;
      }
      return edit_box_proc(w, msg, p1, p2);
    }
    case Msg::LeftButton:
      if (int(p1) == w->rect.right) {
        set_focus(w);
        drop_combo(w);
        return 1;
      }
      return edit_box_proc(w, msg, p1, p2);
    default:
      return edit_box_proc(w, msg, p1, p2);
  }
}

}  // namespace tk
