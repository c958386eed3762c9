// The message system: windows, send and post, the event loop, timers, focus, z-order,
// and the cell ownership that clips every window to its parent and to what lies above.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/toolkit/boxes.h"
#include "platform/toolkit/internal.h"

namespace tk {

// The instance is built on the first call, so it doesn't depend on the order of static
// initialisation. end_message_system rebuilds it at the same address, so a reference taken from
// here still names the current state afterwards, while pointers into the old contents do not
// survive.
Globals& g() {
  static Globals globals;
  return globals;
}

namespace {

using ProcTable = WindowProc[kClassCount];

// The class value is the index, so the table's order must follow the enumerators: a class added in
// the middle of one and not the other shifts the behaviour of those after it. Values from
// kClassCount up fall back to normal_proc.
WindowProc behaviour_of(WindowClass cls) {
  static const ProcTable table = {
      normal_proc,        // Normal
      application_proc,   // Application
      text_box_proc,      // TextBox
      list_box_proc,      // ListBox
      edit_box_proc,      // EditBox
      menu_bar_proc,      // MenuBar
      pop_down_proc,      // PopDownMenu
      normal_proc,        // PictureBox
      dialog_proc,        // Dialog
      box_proc,           // Box
      button_proc,        // Button
      combo_box_proc,     // ComboBox
      text_proc,          // Text
      radio_button_proc,  // RadioButton
      check_box_proc,     // CheckBox
      spin_button_proc,   // SpinButton
      dialog_proc,        // ErrorBox
      dialog_proc,        // MessageBox
      dialog_proc,        // HelpBox
      status_bar_proc,    // StatusBar
      normal_proc,        // TitleBar
      normal_proc,        // Dummy
  };
  int i = static_cast<int>(cls);
  return i < kClassCount ? table[i] : normal_proc;
}

// destroy_window leaves the record in place with alive off, because a procedure further up the
// call stack may still hold the pointer. Records are freed here once send_depth is back to 0,
// which also means not while a modal loop runs inside a message.
void free_dead_windows() {
  if (g().send_depth > 0) return;
  auto& ws = g().windows;
  ws.erase(std::remove_if(ws.begin(), ws.end(), [](const auto& w) { return !w->alive; }),
           ws.end());
}

void remove_from_parent(Window w) {
  auto& list = w->parent ? w->parent->children : g().top_levels;
  list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

}  // namespace

// One step up the class chain. Repeated calls walk it: ComboBox gives EditBox, then TextBox, then
// Normal. A class not listed, Normal included, gives Normal, so a walk has to stop there by
// itself.
WindowClass base_class(WindowClass cls) {
  switch (cls) {
    case WindowClass::ListBox: case WindowClass::EditBox: case WindowClass::Button:
    case WindowClass::Text: case WindowClass::RadioButton: case WindowClass::CheckBox:
    case WindowClass::StatusBar:
      return WindowClass::TextBox;
    case WindowClass::PopDownMenu: case WindowClass::SpinButton:
      return WindowClass::ListBox;
    case WindowClass::ComboBox:
      return WindowClass::EditBox;
    case WindowClass::ErrorBox: case WindowClass::MessageBox: case WindowClass::HelpBox:
      return WindowClass::Dialog;
    default:
      return WindowClass::Normal;
  }
}

// The base is looked up from the window's own class, not from the procedure that is calling. For a
// ComboBox the message goes to the EditBox behaviour whichever level asks; class_proc is the way
// to name a level explicitly.
int16_t base_proc(Window wnd, Msg msg, Param p1, Param p2) {
  return class_proc(base_class(wnd->cls), wnd, msg, p1, p2);
}

int16_t class_proc(WindowClass cls, Window wnd, Msg msg, Param p1, Param p2) {
  return behaviour_of(cls)(wnd, msg, p1, p2);
}

int16_t default_proc(Window wnd, Msg msg, Param p1, Param p2) {
  if (!is_window(wnd)) return 0;
  return behaviour_of(wnd->cls)(wnd, msg, p1, p2);
}

// --- Message system ------------------------------------------------------------------

bool init_message_system(Host& host) {
  // Ending first makes a second init start from fresh state and gives the old host its cursor
  // back. What end_message_system carries over, the host and the colours, is replaced just below.
  end_message_system();
  Globals& s = g();
  s.host = &host;
  s.colours = kColourTable;
  s.tab_width = 4;
  const auto& cells = host.screen().cells();
  // The cells are copied before the toolkit draws, so the desktop keeps what was on the screen at
  // the start.
  s.desktop.assign(cells.begin(), cells.end());
  reset_edit_state();
  save_cursor();
  // One owner entry per screen cell, none owned yet. The size is fixed here from the screen as it
  // is now.
  s.owner.assign(cells.size(), Owner{});
  return true;
}

Host& host() { return *g().host; }

void end_message_system() {
  Globals& s = g();
  for (auto& w : s.windows) w->alive = false;
  Host* h = s.host;
  ColourTable colours = s.colours;
  // The cursor goes back as the message system found it.
  if (h && !s.cursor_stack.empty()) {
    // The front of the stack is the oldest saved cursor, from before the toolkit moved it; later
    // entries belong to nested saves.
    h->screen().set_cursor(s.cursor_stack.front().col, s.cursor_stack.front().row);
    h->screen().set_cursor_shape(s.cursor_stack.front().shape);
  }
  // Destroying and rebuilding in place returns each field to its initial value, including fields
  // added later, without a list to maintain. The host and the colours are held in locals across
  // this because they outlive the message system.
  s.~Globals();
  new (&s) Globals();
  s.host = h;
  s.colours = colours;
}

// The pointer is compared with the known records and not dereferenced, so a pointer whose record
// has already been freed can be asked about. The search is linear in the number of windows.
bool is_window(Window wnd) {
  if (!wnd) return false;
  for (auto& w : g().windows)
    if (w.get() == wnd) return w->alive;
  return false;
}

int16_t send_message(Window wnd, Msg msg, Param p1, Param p2) {
  // Stop is handled before the window check, so it works with a null window. It only raises the
  // flag; the loops notice it at their next test.
  if (msg == Msg::Stop) {
    g().stopped = true;
    return 1;
  }
  // A dead window swallows the message, but alive is read through the pointer, so the record must
  // still exist. Use is_window first for a pointer kept across loop steps.
  if (!wnd || !wnd->alive) return 0;
  ++g().send_depth;
  // A window's own procedure replaces the class behaviour for the message; it can hand on what it
  // doesn't treat through default_proc. The depth count around the call keeps free_dead_windows
  // from freeing a record in use.
  int16_t result = wnd->proc ? wnd->proc(wnd, msg, p1, p2) : default_proc(wnd, msg, p1, p2);
  --g().send_depth;
  return result;
}

// Nothing is delivered here; run_posted sends the queue in order during a loop step.
// destroy_window removes the entries of a dying window, so the queue holds no pointer to it.
void post_message(Window wnd, Msg msg, Param p1, Param p2) {
  g().posted.push_back(Posted{wnd, msg, p1, p2});
}

void set_timer(Window wnd, int ms, bool repeat) {
  // A window has one timer at most: setting a new one replaces the old.
  cancel_timer(wnd);
  // Times are kept in microseconds and anything below 1 ms counts as 1 ms: 50 becomes 50000, 0
  // becomes 1000. An interval of 0 in the record marks a one-shot timer.
  uint64_t us = uint64_t(std::max(ms, 1)) * 1000;
  g().timers.push_back(Timer{wnd, host().now_us() + us, repeat ? us : 0});
}

void cancel_timer(Window wnd) {
  auto& t = g().timers;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Timer& x) { return x.wnd == wnd; }),
          t.end());
}

namespace {

bool run_posted() {
  bool any = false;
  while (!g().posted.empty() && !g().stopped) {
    // The entry is copied and popped before it is sent, because the handler may post more or
    // destroy a window, and both change the queue. Messages posted meanwhile are delivered by this
    // same loop.
    Posted p = g().posted.front();
    g().posted.pop_front();
    send_message(p.wnd, p.msg, p.p1, p.p2);
    any = true;
  }
  return any;
}

bool run_timers() {
  bool any = false;
  // The time is read once for the pass. A repeating timer is set to now plus its interval, which
  // lies past this value, so it can't fire twice in one pass.
  uint64_t now = host().now_us();
  for (size_t i = 0; i < g().timers.size(); ++i) {
    Timer t = g().timers[i];
    if (t.due_us > now) continue;
    if (t.interval_us) {
      // The next due time counts from now, not from the missed one, so lost ticks are not made up:
      // a 100 ms timer served 350 ms late sends one message and is next due in 100 ms.
      g().timers[i].due_us = now + t.interval_us;
    } else {
      g().timers.erase(g().timers.begin() + long(i));
      // Erasing moves the next timer into this slot, so the index steps back. At 0 the unsigned
      // value wraps, and the loop's increment brings it to 0 again.
      --i;
    }
    send_message(t.wnd, Msg::Timer);
    any = true;
  }
  return any;
}

void update_cursor() {
  screen::TextScreen& scr = host().screen();
  Window f = g().focus;
  screen::CursorShape shape = scr.cursor_shape();
  // The cursor shows only where the focused window owns the cell, so it doesn't shine through a
  // window lying above. Insert mode gives the low bar 6 to 7, otherwise the shape fills 0 to 7.
  if (f && f->alive && f->wants_cursor && !g().cursor_hidden && owns(f, f->cursor_col, f->cursor_row)) {
    scr.set_cursor(f->cursor_col, f->cursor_row);
    shape.visible = true;
    if (g().insert_cursor) { shape.start = 6; shape.end = 7; } else { shape.start = 0; shape.end = 7; }
  } else {
    shape.visible = false;
  }
  scr.set_cursor_shape(shape);
}

void finish_step() {
  // The order matters: painting comes first so the cursor is placed on a finished screen, and dead
  // records are freed last, when the step has no more use for them.
  if (g().repaint_needed) repaint_all();
  update_cursor();
  free_dead_windows();
}

}  // namespace

void handle_event(const screen::InputEvent& ev);  // events.cpp
bool dispatch_step();
bool dispatch_pending_step();

namespace {

// One step of the message loop. A step that runs out of memory is abandoned with the
// toolkit's "Out of memory" message and the loop goes on, so nothing ends the program
// while documents may still need saving; a nested modal loop catches its own steps.
bool guarded(bool (*step)()) {
  try {
    return step();
  } catch (const std::bad_alloc&) {
    try {
      out_of_memory_message();
    } catch (const std::bad_alloc&) {
      // Not even the message fits: the step is abandoned all the same.
    }
    // An abandoned step counts as an ordinary one: the loop goes on unless a stop or the end of
    // input was already recorded.
    return !g().stopped && !g().input_ended;
  }
}

}  // namespace

bool dispatch_message() { return guarded(dispatch_step); }

bool dispatch_step() {
  Globals& s = g();
  if (s.stopped || s.input_ended) return false;
  // Waiting work comes before input. The step returns without blocking, so messages posted by
  // these handlers are served next time round; timers are tried only when nothing was posted.
  if (run_posted() || run_timers()) {
    finish_step();
    return !s.stopped;
  }
  finish_step();
  std::optional<uint64_t> deadline;
  // The wait may last until the earliest timer: due times 5000 and 3000 give 3000. Without timers
  // there is no deadline and the wait is open-ended.
  for (const Timer& t : s.timers) deadline = deadline ? std::min(*deadline, t.due_us) : t.due_us;
  host().present();
  auto ev = host().wait_input(deadline);
  if (ev) {
    handle_event(*ev);
  } else if (!deadline || host().input_ended()) {
    // An open-ended wait that returns no event means there is no more input, and so does the host
    // saying so. The flag makes outer loops end as well.
    s.input_ended = true;
    return false;
  } else {
    // The wait ran into the deadline, so at least the earliest timer should be due.
    run_timers();
  }
  run_posted();
  finish_step();
  return !s.stopped && !s.input_ended;
}

bool dispatch_pending() { return guarded(dispatch_pending_step); }

void show_screen() {
  finish_step();
  host().present();
}

bool dispatch_pending_step() {
  Globals& s = g();
  if (s.stopped || s.input_ended) {
    // The non-blocking counterpart of dispatch_step. Even when the loop is over, pending repaints
    // are drawn and dead windows freed.
    finish_step();  // the screen still catches up
    return false;
  }
  run_posted();
  run_timers();
  finish_step();
  host().present();
  // Events already waiting are used up one at a time, each with its posted messages and repaint,
  // so the next event meets windows and ownership that are up to date.
  while (auto ev = host().poll_input()) {
    handle_event(*ev);
    run_posted();
    finish_step();
  }
  return !s.stopped;
}

// --- Windows -----------------------------------------------------------------------

Rect clip_rect(Window w) {
  int cols = host().screen().cols(), rows = host().screen().rows();
  // Edges are inclusive: an 80 by 25 screen is 0, 0, 79, 24. The walk up the parents only narrows
  // this, and a window wholly outside ends with right below left or bottom below top.
  Rect r{0, 0, cols - 1, rows - 1};
  for (Window c = w; c->parent; c = c->parent) {
    // A window that sits in its parent's frame, or has kNoClip, may use the parent's whole
    // rectangle; others stop at the client area.
    Rect p = (c->frame_in_parent || (c->attrib & kNoClip)) ? c->parent->rect : client_rect(c->parent);
    r = Rect{std::max(r.left, p.left), std::max(r.top, p.top), std::min(r.right, p.right),
             std::min(r.bottom, p.bottom)};
  }
  return r;
}

namespace {

// A child window is kept inside its parent's client area: moved in, and cut to fit.
Rect fit_into_parent(Window w, Rect r) {
  if (!w->parent || w->frame_in_parent || (w->attrib & kNoClip)) return r;
  Rect p = client_rect(w->parent);
  // The size is cut before the position is clamped, which keeps the clamp's lower bound from
  // passing its upper one. With a client of columns 1 to 38, a window at 30 to 49 keeps its width
  // of 20 and moves to 19 to 38.
  int width = std::min(r.width(), p.width()), height = std::min(r.height(), p.height());
  int left = std::clamp(r.left, p.left, p.right - width + 1);
  int top = std::clamp(r.top, p.top, p.bottom - height + 1);
  return Rect{left, top, left + width - 1, top + height - 1};
}

}  // namespace

Window create_window(WindowClass cls, const char* title, int col, int row, int height,
                     int width, MenuBar* menu, Window parent, WindowProc proc,
                     uint32_t attributes, void* user_data) {
  Globals& s = g();
  auto rec = std::make_unique<WindowRecord>();
  Window w = rec.get();
  // The list owns the record through a pointer, so w stays valid when the vector grows.
  s.windows.push_back(std::move(rec));
  w->cls = cls;
  w->title = title ? title : "";
  w->proc = proc;
  w->user_data = user_data;
  w->parent = parent;
  w->menu = menu;
  // The window starts hidden whatever was asked for. Show is sent after Create, so a window isn't
  // drawn before its class has set it up.
  w->attrib = attributes & ~kVisible;
  w->control = s.creating_control;
  w->dialog = s.creating_dialog;
  // The record and dialog are handed over through the globals and must be cleared before Create is
  // sent: a dialog makes its controls there, and they would otherwise take the dialog's record for
  // their own.
  s.creating_control = nullptr;
  s.creating_dialog = nullptr;
  int cols = host().screen().cols(), rows = host().screen().rows();
  width = std::max(width, 1);
  height = std::max(height, 1);
  // A negative column or row asks for centring, each on its own: width 20 in 80 columns gives
  // column 30.
  if (col < 0 || row < 0) {
    Rect area = parent ? client_rect(parent) : Rect{0, 0, cols - 1, rows - 1};
    if (col < 0) col = area.left + (area.width() - width) / 2;
    if (row < 0) row = area.top + (area.height() - height) / 2;
  }
  w->rect = Rect{col, row, col + width - 1, row + height - 1};
  if (parent) {
    // The end of a list is the top of the z-order, so a new window starts above its siblings.
    parent->children.push_back(w);
    w->rect = fit_into_parent(w, w->rect);
  } else {
    s.top_levels.push_back(w);
  }
  w->normal_rect = w->rect;
  if (cls == WindowClass::Application && !s.app) s.app = w;
  send_message(w, Msg::Create);
  // Create may already have closed the window, so alive is checked again. The caller gets the
  // pointer either way and has to check it too.
  if (w->alive && (attributes & kVisible)) send_message(w, Msg::Show);
  return w;
}

bool close_window(Window wnd) {
  if (!is_window(wnd)) return false;
  return send_message(wnd, Msg::Close) != 0;
}

// The end of a window, after its class has said yes to closing: children first.
void destroy_window(Window w) {
  Globals& s = g();
  if (!w->alive) return;
  // The list is copied because each child takes itself out of it. A child that declines to close
  // is destroyed all the same, since it can't outlive its parent.
  for (Window child : std::vector<Window>(w->children)) {
    if (child->alive) send_message(child, Msg::Close);
    if (child->alive) destroy_window(child);
  }
  // Menus of the window (its system menu, its menu bar) go with it.
  if ((s.system_target && is_ancestor(w, s.system_target)) ||
      (s.menu_bar && is_ancestor(w, s.menu_bar)))
    close_menus();
  // is_ancestor counts the window itself, so this covers focus in the window and below it. It is
  // noted before the links are undone.
  bool had_focus = s.focus && is_ancestor(w, s.focus);
  bool visible = w->attrib & kVisible;
  // From here messages to the window are dropped, so the clean-up below can't call back into its
  // procedure.
  w->alive = false;
  // The record forgets the window, so nothing reaches it after it is freed.
  if (w->control && w->control->window == w) w->control->window = nullptr;
  remove_from_parent(w);
  cancel_timer(w);
  if (s.capture == w) s.capture = nullptr;
  if (s.dragging == w) { s.dragging = nullptr; s.drag = DragMode::None; }
  if (s.app == w) s.app = nullptr;
  if (w->parent && w->parent->menubar == w) w->parent->menubar = nullptr;
  if (w->parent && w->parent->statusbar == w) w->parent->statusbar = nullptr;
  // Posted messages and the timer hold plain pointers, so they go before the record can be freed.
  // The record itself remains until free_dead_windows.
  std::erase_if(s.posted, [&](const Posted& p) { return p.wnd == w; });
  w->edit.reset();
  if (had_focus) {
    s.focus = nullptr;
    // The focus goes back to the parent, or to the top-most other window.
    Window next = nullptr;
    if (w->parent && w->parent->alive) {
      // The search runs from the end of the list, which is the top, and skips hidden windows,
      // frame parts and pull-down menus. If no sibling fits, the parent takes the focus.
      for (auto it = w->parent->children.rbegin(); it != w->parent->children.rend(); ++it)
        if ((*it)->alive && ((*it)->attrib & kVisible) && !(*it)->frame_in_parent &&
            (*it)->cls != WindowClass::PopDownMenu) { next = *it; break; }
      if (!next) next = w->parent;
    } else if (!s.top_levels.empty()) {
      for (auto it = s.top_levels.rbegin(); it != s.top_levels.rend(); ++it)
        if ((*it)->alive && ((*it)->attrib & kVisible)) { next = *it; break; }
    }
    if (next) set_focus(next);
  }
  if (visible) relayout();
}

WindowClass window_class(Window wnd) { return wnd->cls; }
void set_window_class(Window wnd, WindowClass cls) {
  wnd->cls = cls;
  g().repaint_needed = true;
}
uint32_t attributes(Window wnd) { return wnd->attrib; }
// With several bits given, they must all be set.
bool has_attribute(Window wnd, uint32_t a) { return (wnd->attrib & a) == a; }
void set_attribute(Window wnd, uint32_t a) {
  wnd->attrib |= a;
  // Attributes change visibility and the size of the client area, so the cell ownership has to be
  // worked out again.
  relayout();
}
void clear_attribute(Window wnd, uint32_t a) {
  wnd->attrib &= ~a;
  relayout();
}
const std::string& title(Window wnd) { return wnd->title; }
void set_title(Window wnd, std::string_view t) {
  wnd->title = std::string(t);
  send_message(wnd, Msg::Border);
}
WindowProc window_proc(Window wnd) { return wnd->proc; }
void set_user_data(Window wnd, void* data) { wnd->user_data = data; }
void* user_data(Window wnd) { return wnd->user_data; }
Window parent(Window wnd) { return wnd->parent; }
// The result is a copy, so the caller may close windows while walking it.
std::vector<Window> children(Window wnd) {
  std::vector<Window> out;
  for (Window c : wnd->children)
    if (c->alive) out.push_back(c);
  return out;
}
Window application_window() { return g().app; }
Window menu_bar_window(Window app) { return app ? app->menubar : nullptr; }
Window status_bar_window(Window app) { return app ? app->statusbar : nullptr; }
MenuBar* menu_table(Window app) { return app ? app->menu : nullptr; }
Rect window_rect(Window wnd) { return wnd->rect; }
WindowState window_state(Window wnd) { return wnd->state; }
// A window's own flag isn't enough: a hidden ancestor hides it too.
bool is_visible(Window wnd) {
  for (Window w = wnd; w; w = w->parent)
    if (!(w->attrib & kVisible)) return false;
  return true;
}

Rect client_rect(Window w) {
  Rect r = w->rect;
  // A minimised window has an empty client area: right is one less than left, so the width comes
  // out as 0.
  if (w->state == WindowState::Minimized) return Rect{r.left, r.top, r.left - 1, r.top - 1};
  // A border takes a cell on each side, and title, status bar and scroll bars lie on it; without
  // one they take their own row or column. The menu bar costs a row in both cases: 0, 0, 79, 24
  // with border and menu bar leaves 1, 2, 78, 23.
  if (w->attrib & kHasBorder) {
    ++r.left; --r.right; ++r.top; --r.bottom;
  } else if (w->attrib & kHasTitleBar) {
    ++r.top;
  }
  if (w->attrib & kHasMenuBar) ++r.top;
  if ((w->attrib & kHasStatusBar) && !(w->attrib & kHasBorder)) --r.bottom;
  if ((w->attrib & kVScrollBar) && !(w->attrib & kHasBorder)) --r.right;
  if ((w->attrib & kHScrollBar) && !(w->attrib & kHasBorder)) --r.bottom;
  return r;
}

void set_window_rect(Window w, Rect r) {
  Rect old = w->rect;
  w->rect = fit_into_parent(w, r);
  // The distance comes from the fitted rectangle, not the requested one, so children move as far
  // as the parent really did.
  int dx = w->rect.left - old.left, dy = w->rect.top - old.top;
  if (dx || dy) {
    // Children travel with their parent.
    std::vector<Window> stack(w->children.begin(), w->children.end());
    while (!stack.empty()) {
      Window c = stack.back();
      stack.pop_back();
      c->rect = Rect{c->rect.left + dx, c->rect.top + dy, c->rect.right + dx, c->rect.bottom + dy};
      // The remembered normal place travels too, so a maximised or minimised child is later
      // restored inside the moved parent.
      c->normal_rect = Rect{c->normal_rect.left + dx, c->normal_rect.top + dy,
                            c->normal_rect.right + dx, c->normal_rect.bottom + dy};
      for (Window cc : c->children) stack.push_back(cc);
    }
  }
  if (w->rect.width() != old.width() || w->rect.height() != old.height()) {
    // Maximised children keep filling the client area; icons stay on its last row.
    bool icons = false;
    for (Window c : w->children) {
      if (!c->alive) continue;
      // The call recurses, so a maximised window inside this child is adjusted in turn.
      if (c->state == WindowState::Maximized) set_window_rect(c, client_rect(w));
      icons = icons || c->state == WindowState::Minimized;
    }
    if (icons) arrange_icons(w);
  }
  relayout();
}

// A window counts as its own ancestor, and a null window has none.
bool is_ancestor(Window ancestor, Window wnd) {
  for (Window w = wnd; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

Window top_level_of(Window wnd) {
  Window w = wnd;
  while (w && w->parent) w = w->parent;
  return w;
}

void bring_to_front(Window wnd) {
  // The ancestors are raised as well, each in its own list, since a window can't rise above what
  // covers its parent. Frame parts keep their place, but the walk goes on through them.
  for (Window w = wnd; w; w = w->parent) {
    if (w->frame_in_parent) continue;
    auto& list = w->parent ? w->parent->children : g().top_levels;
    auto it = std::find(list.begin(), list.end(), w);
    if (it == list.end() || it + 1 == list.end()) continue;
    list.erase(it);
    // Pull-down menus stay above the windows that bring themselves forward.
    auto pos = list.end();
    // Raising A in the list A, B, menu gives B, A, menu. A menu that raises itself goes to the
    // very end.
    while (pos != list.begin() && (*(pos - 1))->cls == WindowClass::PopDownMenu &&
           w->cls != WindowClass::PopDownMenu)
      --pos;
    list.insert(pos, w);
    relayout();
  }
}

Window focus_window() { return g().focus; }
bool moving_or_sizing() { return g().dragging != nullptr; }

void set_focus(Window wnd) {
  Globals& s = g();
  if (!is_window(wnd) || s.focus == wnd) return;
  Window old = s.focus;
  // The new focus is recorded before the old window is told, so its handler already sees where the
  // focus went and may redirect it.
  s.focus = wnd;
  if (old && old->alive) {
    send_message(old, Msg::SetFocus, 0);
  }
  if (s.focus != wnd) return;  // the old window moved the focus elsewhere
  bring_to_front(wnd);
  send_message(wnd, Msg::SetFocus, 1);
  // Frames show which window is active.
  s.repaint_needed = true;
}

Window next_focus_window(Window wnd) {
  if (!wnd) return nullptr;
  // The focused window is on top, so the bottom-most other one is next: repeated use
  // walks through all of them.
  auto& list = wnd->parent ? wnd->parent->children : g().top_levels;
  // With A, B, C and C focused, A is returned; focusing it makes the list B, C, A, so the next
  // call gives B. Null means there is no other window to go to.
  for (Window c : list)
    if (c != wnd && c->alive && (c->attrib & kVisible) && !c->frame_in_parent &&
        c->cls != WindowClass::PopDownMenu)
      return c;
  return nullptr;
}

}  // namespace tk
