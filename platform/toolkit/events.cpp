// From input events to messages: keys go to the focus (or the open menu, or the window
// being moved), mouse actions to the window under the pointer (or the one that took
// the mouse), a bare Alt press and release becomes two shift-changed messages.
#include <variant>

#include "platform/toolkit/internal.h"

namespace tk {

namespace {

constexpr uint64_t kDoubleClickUs = 500000;

Window modal_root() { return g().modal_stack.empty() ? nullptr : g().modal_stack.back(); }

// Input reaches only the running modal dialog (and menus it opens).
bool allowed(Window w) {
  Window root = modal_root();
  if (!root || !w) return true;
  return is_ancestor(root, w) || w->cls == WindowClass::PopDownMenu;
}

void drag_key(KeyCode k) {
  Globals& s = g();
  Window w = s.dragging;
  Rect r = w->rect;
  int dx = 0, dy = 0;
  switch (k) {
    case key::kLeft: dx = -1; break;
    case key::kRight: dx = 1; break;
    case key::kUp: dy = -1; break;
    case key::kDown: dy = 1; break;
    case key::kEnter:
      s.dragging = nullptr;
      s.drag = DragMode::None;
      return;
    case key::kEsc:
      s.dragging = nullptr;
      s.drag = DragMode::None;
      if (s.drag_start.left != r.left || s.drag_start.top != r.top)
        send_message(w, Msg::Move, s.drag_start.left, s.drag_start.top);
      if (s.drag_start.width() != w->rect.width() || s.drag_start.height() != w->rect.height())
        send_message(w, Msg::Size, s.drag_start.right, s.drag_start.bottom);
      return;
    default:
      return;
  }
  if (s.drag == DragMode::Move)
    send_message(w, Msg::Move, r.left + dx, r.top + dy);
  else
    send_message(w, Msg::Size, r.right + dx, r.bottom + dy);
}

void key_event(const screen::KeyPress& p) {
  Globals& s = g();
  s.alt_alone = false;
  s.shift = p.modifiers;
  KeyCode k = key_code(p);
  if (k == 0) return;
  if (s.dragging && s.drag_by_keys) {
    drag_key(k);
    return;
  }
  Window target = menu_capture();
  if (!target) target = s.focus ? s.focus : s.app;
  if (!target) return;
  send_message(target, Msg::Keyboard, k, p.modifiers);
}

void modifier_event(const screen::ModifierChange& m) {
  Globals& s = g();
  Window target = menu_capture();
  if (!target) target = s.focus ? s.focus : s.app;
  bool alt_key = m.make == 0x38;
  if (alt_key && !m.released) {
    // Held back until the release shows that no key came in between.
    s.alt_alone = true;
    s.shift = m.held;
    return;
  }
  if (alt_key && m.released) {
    bool alone = s.alt_alone;
    s.alt_alone = false;
    s.shift = m.held;
    if (alone && target) {
      send_message(target, Msg::ShiftChanged, m.held | screen::kAlt);
      if (target->alive) send_message(target, Msg::ShiftChanged, m.held);
    }
    return;
  }
  s.shift = m.held;
  if (target) send_message(target, Msg::ShiftChanged, m.held);
}

void mouse_event(const screen::MouseEvent& m) {
  Globals& s = g();
  Window under = window_at(m.col, m.row);
  Window target = s.capture ? s.capture : under;
  using A = screen::MouseEvent::Action;
  using B = screen::MouseEvent::Button;
  if (m.action == A::Press) {
    if (menus_open() && !s.capture && (!under || (under->cls != WindowClass::PopDownMenu &&
                                                  under->cls != WindowClass::MenuBar))) {
      close_menus();
      return;
    }
    if (!allowed(target)) {
      beep();
      return;
    }
    if (!target) return;
    if (m.button == B::Right) {
      send_message(target, Msg::RightButton, m.col, m.row);
      return;
    }
    s.left_down = true;
    uint64_t now = host().now_us();
    // Stamped one past the clock, so a press at time 0 (a virtual clock's start) still
    // pairs with the next one; 0 means there is no press to pair with.
    uint64_t stamp = now + 1;
    bool dbl = s.last_press_us != 0 && stamp - s.last_press_us <= kDoubleClickUs &&
               m.col == s.last_press_col && m.row == s.last_press_row;
    s.last_press_us = dbl ? 0 : stamp;
    s.last_press_col = m.col;
    s.last_press_row = m.row;
    send_message(target, dbl ? Msg::DoubleClick : Msg::LeftButton, m.col, m.row);
  } else if (m.action == A::Release) {
    s.left_down = false;
    if (target && target->cls != WindowClass::PopDownMenu) s.menu_pressed = false;
    if (s.dragging && !s.drag_by_keys) {
      s.dragging = nullptr;
      s.drag = DragMode::None;
      s.capture = nullptr;
      return;
    }
    if (target && allowed(target)) send_message(target, Msg::ButtonReleased, m.col, m.row);
  } else {
    if (s.dragging && !s.drag_by_keys && s.left_down) {
      Window w = s.dragging;
      int dx = m.col - s.drag_col, dy = m.row - s.drag_row;
      if (s.drag == DragMode::Thumb)
        drag_thumb(w, m.row);
      else if (s.drag == DragMode::Move)
        send_message(w, Msg::Move, s.drag_start.left + dx, s.drag_start.top + dy);
      else
        send_message(w, Msg::Size, s.drag_start.right + dx, s.drag_start.bottom + dy);
      return;
    }
    if (target && s.left_down && allowed(target)) send_message(target, Msg::MouseMoved, m.col, m.row);
  }
}

}  // namespace

void handle_event(const screen::InputEvent& ev) {
  if (auto* k = std::get_if<screen::KeyPress>(&ev)) key_event(*k);
  else if (auto* m = std::get_if<screen::ModifierChange>(&ev)) modifier_event(*m);
  else if (auto* mo = std::get_if<screen::MouseEvent>(&ev)) mouse_event(*mo);
}

}  // namespace tk
