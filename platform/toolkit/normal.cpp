// The base behaviour of every window: showing and hiding, closing, the frame, moving
// and sizing (by keys after the system menu, by dragging the title bar or the lower
// right corner), minimise, maximise and restore, the system menu commands, scroll bar
// clicks, and passing keys it does not know to the parent.
#include <algorithm>

#include "platform/toolkit/commands.h"
#include "platform/toolkit/editbox.h"
#include "platform/toolkit/internal.h"

namespace tk {

void destroy_window(Window w);  // core.cpp

namespace {

constexpr int kIconWidth = 16;

// Rectangles include both ends, so an 80 column screen ends at column 79.
Rect area_of_parent(Window w) {
  if (w->parent) return client_rect(w->parent);
  return Rect{0, 0, screen_cols() - 1, screen_rows() - 1};
}

// Keeps the window's rectangle and the mouse cell at the start of the drag in the shared globals.
// Only a mouse drag sets the capture; one driven by keys passes 0, 0 as its cell.
void start_drag(Window w, DragMode mode, bool by_keys, int col, int row) {
  Globals& s = g();
  s.dragging = w;
  s.drag = mode;
  s.drag_by_keys = by_keys;
  s.drag_start = w->rect;
  s.drag_col = col;
  s.drag_row = row;
  if (!by_keys) s.capture = w;
}

// For a window 20 wide on an 80 column screen, left may run from -18 to 78, which leaves two
// columns in view at either extreme. A child window is not clamped. normal_rect follows only in
// the Normal state, so it stays the rectangle that Restore goes back to.
void move_to(Window w, int left, int top) {
  Rect r = w->rect;
  Rect area = area_of_parent(w);
  if (!w->parent) {
    // A top-level window keeps at least its title on the screen.
    left = std::clamp(left, area.left - r.width() + 2, area.right - 1);
    top = std::clamp(top, area.top, area.bottom);
  }
  set_window_rect(w, Rect{left, top, left + r.width() - 1, top + r.height() - 1});
  if (w->state == WindowState::Normal) w->normal_rect = w->rect;
}

// The top left corner stays put and the window keeps at least 10 columns by 3 rows. std::clamp
// needs a low bound that is not above the high one, so the upper bound is raised when the area
// ends sooner than that minimum.
void size_to(Window w, int right, int bottom) {
  Rect r = w->rect;
  Rect area = area_of_parent(w);
  right = std::clamp(right, r.left + 9, std::max(area.right, r.left + 9));
  bottom = std::clamp(bottom, r.top + 2, std::max(area.bottom, r.top + 2));
  set_window_rect(w, Rect{r.left, r.top, right, bottom});
  if (w->state == WindowState::Normal) w->normal_rect = w->rect;
}

// Leaves the focus alone unless it lies within w. A next window that is itself minimised is passed
// over in favour of the parent; with neither to go to, the focus stays.
void focus_away_from(Window w) {
  if (!g().focus || !is_ancestor(w, g().focus)) return;
  Window next = next_focus_window(w);
  if (next && next->state != WindowState::Minimized) set_focus(next);
  else if (w->parent) set_focus(w->parent);
}

}  // namespace

// Answers 1 if the click belonged to a scroll bar and 0 if not. Apart from a grab of the thumb,
// bar clicks become key messages, so the window scrolls by whatever serves its keys.
int16_t scroll_click_at(Window w, int col, int row) {
  Rect r = w->rect;
  if ((w->attrib & kVScrollBar) && (w->attrib & kHasBorder) && col == r.right && row > r.top &&
      row < r.bottom) {
    KeyCode k;
    if (row == r.top + 1) k = key::kUp;
    else if (row == r.bottom - 1) k = key::kDown;
    else {
      // Two frame rows and two arrow rows come off the height: 14 rows leave a track of 10. With
      // 101 lines at position 50 the thumb sits in cell 50 * 9 / 100 = 4.
      int track = r.height() - 4;
      int thumb = w->scroll_total > 1
                      ? int(int64_t(w->scroll_pos) * (track - 1) / std::max(w->scroll_total - 1, 1))
                      : 0;
      if (row - (r.top + 2) == thumb) {  // the thumb itself is dragged, not a page
        start_drag(w, DragMode::Thumb, false, col, row);
        return 1;
      }
      k = row - (r.top + 2) < thumb ? key::kPgUp : key::kPgDn;
    }
    send_message(w, Msg::Keyboard, k, 0);
    return 1;
  }
  // There is no thumb on this bar: the left half counts as Left, the rest as Right. With a status
  // bar on the bottom row the click is not taken as a scroll.
  if ((w->attrib & kHScrollBar) && (w->attrib & kHasBorder) && row == r.bottom && col > r.left &&
      col < r.right && !(w->attrib & kHasStatusBar)) {
    send_message(w, Msg::Keyboard, col < r.left + (r.width() / 2) ? key::kLeft : key::kRight, 0);
    return 1;
  }
  return 0;
}


// Inverse of the thumb formula in scroll_click_at, rounded up. With a track of 10 and 101 lines,
// cell 4 gives (400 + 8) / 9 = 45; 45 * 9 / 100 is 4 again, while 44 would give 3. The early
// return keeps track - 1 from being a zero divisor.
void drag_thumb(Window w, int row) {
  Rect r = w->rect;
  int track = r.height() - 4, total = w->scroll_total;
  if (track < 2 || total < 2) return;
  int cell = std::clamp(row - (r.top + 2), 0, track - 1);
  // The first position whose thumb is drawn in that cell.
  int pos = int((int64_t(cell) * (total - 1) + track - 2) / (track - 1));
  if (pos == w->scroll_pos) return;
  if (w->cls == WindowClass::EditBox) {
    set_cursor_position(w, pos + 1, current_column(w));
    return;
  }
  // Lists and text boxes move a line a key, telling their dialog as they go.
  KeyCode k = pos > w->scroll_pos ? key::kDown : key::kUp;
  // The count is taken once, before the first key, so a list that stops moving cannot keep the
  // loop going.
  for (int n = std::abs(pos - w->scroll_pos); n > 0; --n) send_message(w, Msg::Keyboard, k, 0);
}

// Lays minimised windows along the bottom from the left, then upwards. At 80 columns five fit in a
// row, so the sixth, slot 5, lands at column 0 one row up.
void arrange_icons(Window parent) {
  Rect area = parent ? client_rect(parent) : Rect{0, 0, screen_cols() - 1, screen_rows() - 1};
  auto& list = parent ? parent->children : g().top_levels;
  int slot = 0;
  // At least 1, since slot is divided by it.
  int per_row = std::max(area.width() / kIconWidth, 1);
  for (Window c : list) {
    if (!c->alive || c->state != WindowState::Minimized) continue;
    int col = area.left + (slot % per_row) * kIconWidth;
    int row = area.bottom - slot / per_row;
    c->rect = Rect{col, row, col + kIconWidth - 1, row};
    ++slot;
  }
  relayout();
}

int16_t normal_proc(Window w, Msg msg, Param p1, Param p2) {
  Globals& s = g();
  switch (msg) {
    case Msg::Create:
      return 1;
    case Msg::Show:
      w->attrib |= kVisible;
      relayout();
      return 1;
    case Msg::Hide:
      w->attrib &= ~kVisible;
      if (s.focus && is_ancestor(w, s.focus)) s.focus = nullptr;
      relayout();
      return 1;
    case Msg::Close:
      destroy_window(w);
      return 1;
    case Msg::SetFocus:
      s.repaint_needed = true;
      return 1;
    case Msg::Paint:
      fill_client(w, ' ', class_attr(w, kStd));
      return 1;
    case Msg::Border:
      draw_frame(w);
      return 1;
    case Msg::Move:
      move_to(w, int(p1), int(p2));
      return 1;
    case Msg::Size:
      if (w->state == WindowState::Minimized) return 0;
      size_to(w, int(p1), int(p2));
      return 1;
    case Msg::Minimize:
      if (w->state == WindowState::Minimized) return 1;
      // Only a Normal rectangle is saved: minimising a maximised window keeps the earlier one, and
      // a later Restore goes to that, not back to maximised.
      if (w->state == WindowState::Normal) w->normal_rect = w->rect;
      w->state = WindowState::Minimized;
      arrange_icons(w->parent);
      focus_away_from(w);
      return 1;
    case Msg::Maximize: {
      if (w->state == WindowState::Maximized) return 1;
      if (w->state == WindowState::Normal) w->normal_rect = w->rect;
      // Remembered because state is overwritten next: a window that was an icon frees a slot, and
      // arrange_icons, which now skips it, closes the gap.
      WindowState was = w->state;
      w->state = WindowState::Maximized;
      set_window_rect(w, area_of_parent(w));
      if (was == WindowState::Minimized) arrange_icons(w->parent);
      return 1;
    }
    case Msg::Restore: {
      if (w->state == WindowState::Normal) return 1;
      WindowState was = w->state;
      w->state = WindowState::Normal;
      set_window_rect(w, w->normal_rect);
      if (was == WindowState::Minimized) arrange_icons(w->parent);
      return 1;
    }
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      if (k == key::kAltMinus && (w->attrib & kControlBox)) {
        open_system_menu(w);
        return 1;
      }
      if (k == key::kCtrlF4 && (w->attrib & kControlBox) && w != s.app) {
        send_message(w, Msg::Command, ID_SYSCLOSE, 0);
        return 1;
      }
      // F1 outside menus and dialogs: the window's own help, as its Help command asks.
      if (k == key::kF1 && (w->attrib & kControlBox)) {
        send_message(w, Msg::Command, ID_HELP, 0);
        return 1;
      }
      if (w->parent) return send_message(w->parent, Msg::Keyboard, p1, p2);
      return 0;
    }
    case Msg::ShiftChanged:
    case Msg::AddStatus:
      return w->parent ? send_message(w->parent, msg, p1, p2) : 0;
    case Msg::Command:
      switch (uint16_t(p1)) {
        case ID_SYSRESTORE: return send_message(w, Msg::Restore);
        case ID_SYSMINIMIZE: return send_message(w, Msg::Minimize);
        case ID_SYSMAXIMIZE: return send_message(w, Msg::Maximize);
        case ID_SYSMOVE:
          if (!(w->attrib & kMovable) || w->state == WindowState::Maximized) return 0;
          start_drag(w, DragMode::Move, true, 0, 0);
          return 1;
        case ID_SYSSIZE:
          if (!(w->attrib & kSizable) || w->state != WindowState::Normal) return 0;
          start_drag(w, DragMode::Size, true, 0, 0);
          return 1;
        case ID_SYSCLOSE:
          // Posted rather than sent, so the window is not destroyed while this command is still
          // being handled.
          post_message(w, Msg::Close);
          return 1;
        default:
          return 0;
      }
    case Msg::LeftButton: {
      int col = int(p1), row = int(p2);
      if (!w->frame_in_parent && s.focus != w && !(s.focus && is_ancestor(w, s.focus)))
        set_focus(w);
      // Checked before w->rect is used, because the focus change may have ended the window.
      if (!w->alive) return 1;
      Rect r = w->rect;
      if (w->state == WindowState::Minimized) return 1;
      if ((w->attrib & kHasTitleBar) && row == r.top) {
        // With a border the title's cells start one further in: for columns 10 to 49 the system
        // menu is at 11, minimise at 47 and maximise at 48.
        int left = r.left + ((w->attrib & kHasBorder) ? 1 : 0);
        int right = r.right - ((w->attrib & kHasBorder) ? 1 : 0);
        if ((w->attrib & kControlBox) && col == left) {
          open_system_menu(w);
          return 1;
        }
        if ((w->attrib & kMinMaxBox) && col == right - 1)
          return send_message(w, Msg::Minimize);
        if ((w->attrib & kMinMaxBox) && col == right)
          return send_message(w, w->state == WindowState::Maximized ? Msg::Restore : Msg::Maximize);
        if ((w->attrib & kMovable) && w->state != WindowState::Maximized)
          start_drag(w, DragMode::Move, false, col, row);
        return 1;
      }
      if ((w->attrib & kSizable) && w->state == WindowState::Normal && col == r.right &&
          row == r.bottom) {
        start_drag(w, DragMode::Size, false, col, row);
        return 1;
      }
      return scroll_click_at(w, col, row);
    }
    case Msg::DoubleClick: {
      if (w->state == WindowState::Minimized) return send_message(w, Msg::Restore);
      if ((w->attrib & kHasTitleBar) && int(p2) == w->rect.top && (w->attrib & kMinMaxBox))
        return send_message(w, w->state == WindowState::Maximized ? Msg::Restore : Msg::Maximize);
      // Elsewhere a double click counts as one more left press.
      return send_message(w, Msg::LeftButton, p1, p2);
    }
    default:
      return 0;
  }
}

}  // namespace tk
