// Menus: the menu bar, pull-downs and cascades drawn from the application's tables,
// hot letters, accelerators looked up across every pull-down, inactive items refused
// with the beep, checked and toggle items, the system menu, and the mouse on all of it.
#include <algorithm>
#include <cstring>

#include "platform/toolkit/commands.h"
#include "platform/toolkit/internal.h"

namespace tk {

// --- Tables ----------------------------------------------------------------------

bool is_separator(const MenuItem& item) {
  // The null test comes first because strcmp cannot take a null title. The text is compared rather
  // than the pointer, so a table with its own one-character C4h string also counts as a separator.
  return item.title && std::strcmp(item.title, kSeparator) == 0;
}

namespace {

// An entry ends the bar either by holding the kEndOfBar pointer itself or by a title whose first
// byte is FFh, so tables that spell out their own mark work too.
bool is_end(const PullDown& pd) { return pd.title == kEndOfBar || (pd.title && pd.title[0] == '\xFF'); }

// Visits titled and cascaded pull-downs alike. Besides the end mark, an entry with neither title
// nor cascade id stops the walk, so a default-filled tail ends a bar. The callback cannot stop the
// walk early, which is why callers test whether they already have a result.
template <typename F>
void each_pulldown(MenuBar& bar, F f) {
  for (PullDown& pd : bar.pulldowns) {
    if (is_end(pd)) break;
    if (!pd.title && pd.cascade_id == -1) break;
    f(pd);
  }
}

// Separators count as items here, so an index is also a row offset inside the drawn box. The bound
// is tested before the title, which keeps a full table of kMaxItems entries from being read past
// its end.
int item_count(const PullDown& pd) {
  int n = 0;
  while (n < kMaxItems && pd.items[n].title) ++n;
  return n;
}

// Stops at the first untitled entry, whereas each_pulldown goes on through the cascaded ones. A
// pull-down therefore shows on the bar only if it stands before the first cascaded entry.
int title_count(MenuBar& bar) {
  int n = 0;
  for (PullDown& pd : bar.pulldowns) {
    if (is_end(pd) || !pd.title) break;
    ++n;
  }
  return n;
}

// Uses the same stopping rule as title_count, so indexes from 0 to title_count - 1 give a
// pull-down. A negative or too large index gives nullptr.
PullDown* title_pulldown(MenuBar& bar, int index) {
  int n = 0;
  for (PullDown& pd : bar.pulldowns) {
    if (is_end(pd) || !pd.title) break;
    if (n++ == index) return &pd;
  }
  return nullptr;
}

// Commands are unsigned but cascade ids are signed, so the command is converted before comparing:
// 40000 matches the id -25536. The value -1 is excluded because it marks an ordinary pull-down.
PullDown* cascade_of(MenuBar& bar, uint16_t command) {
  PullDown* found = nullptr;
  each_pulldown(bar, [&](PullDown& pd) {
    if (!found && pd.cascade_id == int16_t(command) && pd.cascade_id != -1) found = &pd;
  });
  return found;
}

}  // namespace

// The first match in table order wins when a command occurs twice. Separators are skipped because
// their command is normally 0, and a search for 0 would otherwise return one.
MenuItem* find_item(MenuBar& bar, uint16_t command) {
  MenuItem* found = nullptr;
  each_pulldown(bar, [&](PullDown& pd) {
    for (int i = 0; i < item_count(pd) && !found; ++i)
      if (pd.items[i].command == command && !is_separator(pd.items[i])) found = &pd.items[i];
  });
  return found;
}

// Like the other setters, this changes the bit in the application's table and does nothing for an
// unknown command. It repaints nothing, so a pull-down already on screen keeps its old look until
// its next paint.
void activate_item(MenuBar& bar, uint16_t command) {
  if (MenuItem* it = find_item(bar, command)) it->attributes &= uint8_t(~kInactive);
}
void deactivate_item(MenuBar& bar, uint16_t command) {
  if (MenuItem* it = find_item(bar, command)) it->attributes |= kInactive;
}
// An unknown command reports false, the same answer as an inactive item.
bool is_active(MenuBar& bar, uint16_t command) {
  MenuItem* it = find_item(bar, command);
  return it && !(it->attributes & kInactive);
}
void set_checked(MenuBar& bar, uint16_t command, bool checked) {
  if (MenuItem* it = find_item(bar, command)) {
    if (checked) it->attributes |= kChecked;
    else it->attributes &= uint8_t(~kChecked);
  }
}
bool is_checked(MenuBar& bar, uint16_t command) {
  MenuItem* it = find_item(bar, command);
  return it && (it->attributes & kChecked);
}

// --- System menu ------------------------------------------------------------------

namespace {

// open_system_menu works on a copy of this table, so the attributes and the Close accelerator set
// there for one window do not stay behind here.
PullDown builtin_system_menu = {
    "System Menu", nullptr, nullptr, -1, 0,
    {{"~Restore", ID_SYSRESTORE, 0, 0, "ID_SYSRESTORE"},
     {"~Move", ID_SYSMOVE, 0, 0, "ID_SYSMOVE"},
     {"~Size", ID_SYSSIZE, 0, 0, "ID_SYSSIZE"},
     {"Mi~nimize", ID_SYSMINIMIZE, 0, 0, "ID_SYSMINIMIZE"},
     {"Ma~ximize", ID_SYSMAXIMIZE, 0, 0, "ID_SYSMAXIMIZE"},
     {kSeparator},
     {"~Close", ID_SYSCLOSE, key::kCtrlF4, 0, "ID_SYSCLOSE"}}};

// Fixed names are tried first, then Alt with a letter or digit, then the control codes 1 to 26:
// 19h is 25, and 'A' + 24 gives "Ctrl+Y". A code with no name gives an empty string, which
// reserves no width and draws nothing.
std::string accelerator_name(KeyCode k) {
  struct Name { KeyCode code; const char* name; };
  static const Name names[] = {
      {key::kDel, "Del"}, {key::kIns, "Ins"}, {key::kShiftDel, "Shift+Del"},
      {key::kShiftIns, "Shift+Ins"}, {key::kCtrlIns, "Ctrl+Ins"}, {key::kAltBS, "Alt+BS"},
      {key::kCtrlF4, "Ctrl+F4"}, {key::kAltF4, "Alt+F4"}, {key::kAltF6, "Alt+F6"},
      {key::kF1, "F1"}, {key::kF2, "F2"}, {key::kF3, "F3"}, {key::kF4, "F4"}, {key::kF5, "F5"},
      {key::kF6, "F6"}, {key::kF7, "F7"}, {key::kF8, "F8"}, {key::kF9, "F9"},
      {key::kF10, "F10"}, {key::kF11, "F11"}, {key::kF12, "F12"}};
  for (const Name& n : names)
    if (n.code == k) return n.name;
  if (char c = alt_letter(k)) return std::string("Alt+") + c;
  if (k >= 1 && k <= 26) return std::string("Ctrl+") + char('A' + k - 1);
  return "";
}

// --- Drawing and geometry of pull-downs ----------------------------------------------

int pulldown_width(const PullDown& pd) {
  // The widest title and the widest accelerator are measured separately because they form two
  // columns. A longest title of 8 and a longest accelerator of 7 give 8 + 9 + 6 = 23 columns;
  // without accelerators the width is 14.
  int text = 0, accel = 0;
  for (int i = 0; i < item_count(pd); ++i) {
    if (is_separator(pd.items[i])) continue;
    text = std::max(text, int(strip_hot(pd.items[i].title).size()));
    accel = std::max(accel, int(accelerator_name(pd.items[i].accelerator).size()));
  }
  // Border, check mark column, text, gap, accelerator, cascade arrow, border.
  return text + (accel ? accel + 2 : 0) + 6;
}

// Inactive items are selectable on purpose: the selection can rest on them, and choose answers
// with the beep.
bool selectable(const PullDown& pd, int i) {
  return i >= 0 && i < item_count(pd) && !is_separator(pd.items[i]);
}

// Wraps around and passes over separators. Adding n keeps the left side of % from going negative:
// with 7 items, a step of -1 from 0 gives 6. The loop makes at most n tries, so a list of
// separators alone returns the starting index.
int step_selection(const PullDown& pd, int from, int dir) {
  int n = item_count(pd);
  if (n == 0) return -1;
  int i = from;
  for (int tries = 0; tries < n; ++tries) {
    i = (i + dir + n) % n;
    if (selectable(pd, i)) return i;
  }
  return from;
}

// Falls back to the first usable item when the remembered one is out of range or a separator, and
// to -1 when there is none.
int first_selectable(const PullDown& pd, int preferred) {
  if (selectable(pd, preferred)) return preferred;
  for (int i = 0; i < item_count(pd); ++i)
    if (selectable(pd, i)) return i;
  return -1;
}

uint8_t dimmed_on(uint8_t attr) {
  return uint8_t((attr & 0xF0) | 0x08);
}

void paint_pulldown(Window w) {
  PullDown& pd = *w->pulldown;
  Rect r = w->rect;
  uint8_t std_a = class_attr(w, kStd), sel_a = class_attr(w, kSelect),
          hot_a = class_attr(w, kHighlight), frame = class_attr(w, kFrame);
  // Inactive text takes foreground 8 on the same background, or 7 when normal text already uses 8,
  // so the two still differ: 70h gives 78h, 18h gives 17h.
  uint8_t dim_a = uint8_t((std_a & 0xF0) | ((std_a & 0x0F) == 0x08 ? 0x07 : 0x08));
  draw_box(w, r, false, frame);
  int inner = r.width() - 2;
  for (int i = 0; i < item_count(pd); ++i) {
    int row = r.top + 1 + i;
    const MenuItem& it = pd.items[i];
    if (is_separator(it)) {
      // The line starts and ends on the border columns, replacing the frame's cells there with
      // junction characters.
      put_cell(w, r.left, row, 0xC3, frame);
      for (int c = 1; c <= inner; ++c) put_cell(w, r.left + c, row, 0xC4, frame);
      put_cell(w, r.right, row, 0xB4, frame);
      continue;
    }
    bool inactive = it.attributes & kInactive;
    bool sel = i == w->selection;
    uint8_t a = sel ? (inactive ? dimmed_on(sel_a) : sel_a) : (inactive ? dim_a : std_a);
    // The hot letter of an inactive item takes the text attribute, so it does not stand out as a
    // key that works.
    uint8_t h = inactive ? a : (sel ? sel_a : hot_a);
    put_text(w, r.left + 1, row, "", a, inner);
    if (it.attributes & kChecked) put_cell(w, r.left + 1, row, 0xFB, a);
    put_hot_text(w, r.left + 2, row, it.title, a, h, -1);
    std::string acc = accelerator_name(it.accelerator);
    // Right-aligned with one column left before the arrow: with the right border at 30, "Ctrl+F4"
    // fills columns 21 to 27 and the arrow stands at 29.
    if (!acc.empty()) put_text(w, r.right - 2 - int(acc.size()), row, acc, a);
    if (it.attributes & kCascaded) put_cell(w, r.right - 1, row, 0x10, a);
  }
}

// Gives nullptr while no bar is active, which is the case for a system menu, since opening one
// closes the bar first.
MenuBar* active_bar_table() {
  Window bar = g().menu_bar;
  return bar && bar->parent ? bar->parent->menu : nullptr;
}

// Each title takes its visible length plus a blank on either side, and the result is the column of
// the leading blank. With the bar at column 0, titles of 4 and 5 letters start at 1 and 7. Every
// entry before index must exist, as its title is read without a check.
int bar_title_col(Window bar, int index) {
  MenuBar* table = bar->parent->menu;
  int x = bar->rect.left + 1;
  for (int i = 0; i < index; ++i) x += int(strip_hot(title_pulldown(*table, i)->title).size()) + 2;
  return x;
}

void show_status_of_title(Window bar) {
  Window app = bar->parent;
  PullDown* pd = bar->selection >= 0 ? title_pulldown(*app->menu, bar->selection) : nullptr;
  send_message(app, Msg::AddStatus, text_param(pd ? pd->status_text : nullptr));
}

void close_cascade() {
  if (g().cascade) {
    Window c = g().cascade;
    // The global is cleared before the message goes out, so code that runs during the close no
    // longer finds this window as the open cascade and cannot close it twice.
    g().cascade = nullptr;
    send_message(c, Msg::Close);
  }
}

void close_pulldown() {
  close_cascade();
  if (g().pulldown) {
    Window p = g().pulldown;
    g().pulldown = nullptr;
    send_message(p, Msg::Close);
  }
}

// Ends menu mode and gives the focus back. The system menu's target is dropped even when no bar is
// active.
void deactivate_bar() {
  Globals& s = g();
  close_pulldown();
  Window bar = s.menu_bar;
  s.system_target = nullptr;
  if (!bar) return;
  // Must precede set_focus: the bar's SetFocus handler acts only while it is still the active bar,
  // and would otherwise do its own clean-up in the middle of this one.
  s.menu_bar = nullptr;
  bar->selection = -1;
  Window before = s.menu_before;
  s.menu_before = nullptr;
  if (bar->alive) {
    send_message(bar, Msg::Paint);
    send_message(bar->parent, Msg::AddStatus, 0);
  }
  // The window that had the focus may have been closed or hidden while the menu was open; the
  // application window then takes it.
  if (before && is_window(before) && is_visible(before)) set_focus(before);
  else if (bar->alive) set_focus(bar->parent);
}

void activate_bar(Window bar, int title) {
  Globals& s = g();
  if (s.menu_bar != bar) {
    // Saved only on entry to menu mode and before the focus moves. Doing it on each change of
    // title would record the bar itself as the window to return to.
    s.menu_before = s.focus;
    s.menu_bar = bar;
    set_focus(bar);
  }
  bar->selection = title;
  bar->parent->menu->selection = int16_t(title);
  send_message(bar, Msg::Paint);
  show_status_of_title(bar);
}

// The bar is activated first so that focused_document already looks at the saved window and hands
// the document, not the bar, to prepare.
void open_title(Window bar, int title) {
  activate_bar(bar, title);
  close_pulldown();
  PullDown* pd = title_pulldown(*bar->parent->menu, title);
  if (!pd) return;
  // Runs before the window is created because its size is measured from the items, which the
  // callback may change.
  if (pd->prepare) pd->prepare(focused_document(), pd);
  // The callback can have ended menu mode; no pull-down is opened then.
  if (!g().menu_bar) return;
  // One column left of the title's blank, so that the item text, two columns inside the box, lines
  // up with the title text unless the screen edge shifts the box.
  int col = bar_title_col(bar, title) - 1;
  g().pulldown = open_pulldown_window(pd, col, bar->rect.top + 1, nullptr, false);
}

void choose(Window w, int index) {
  Globals& s = g();
  PullDown& pd = *w->pulldown;
  if (!selectable(pd, index)) return;
  MenuItem& it = pd.items[index];
  // Remembered before the inactive test, so even a refused item is the one selected when this
  // pull-down opens again.
  w->selection = index;
  pd.selection = int16_t(index);
  if (it.attributes & kInactive) {
    beep();
    send_message(w, Msg::Paint);
    return;
  }
  if (it.attributes & kCascaded) {
    MenuBar* table = active_bar_table();
    PullDown* sub = table ? cascade_of(*table, it.command) : nullptr;
    if (!sub) return;
    close_cascade();
    if (sub->prepare) sub->prepare(focused_document(), sub);
    // The cascade starts on the opener's right border, with its top edge on the row of the chosen
    // item. Passing w as opener marks it as belonging to that pull-down.
    s.cascade = open_pulldown_window(sub, w->rect.right - 1, w->rect.top + 1 + index, w, false);
    return;
  }
  if (it.attributes & kToggle) it.attributes ^= kChecked;
  uint16_t command = it.command;
  // Read before close_menus, which clears it. The system menu is recognised by a target being set
  // and the window having no opener.
  Window target = s.system_target;
  bool system = w->opener == nullptr && target != nullptr;
  if (system) {
    close_menus();
    post_message(target, Msg::Command, command, 0);
    return;
  }
  // The bar's parent also has to be taken before closing. The menus are closed before the command
  // is posted, so the focus is already back on the document when the command is handled.
  Window app = s.menu_bar ? s.menu_bar->parent : s.app;
  close_menus();
  post_message(app, Msg::Command, command, 0);
}

int hot_item(const PullDown& pd, char letter) {
  for (int i = 0; i < item_count(pd); ++i)
    if (!is_separator(pd.items[i]) && hot_letter(pd.items[i].title) == letter) return i;
  return -1;
}

int hot_title(MenuBar& bar, char letter) {
  for (int i = 0; i < title_count(bar); ++i)
    if (hot_letter(title_pulldown(bar, i)->title) == letter) return i;
  return -1;
}

// Folds a plain letter and its Alt form into one upper-case character, so inside a menu both 'x'
// and Alt+X give 'X'. Other keys give 0.
char plain_letter(KeyCode k) {
  if (k >= 'a' && k <= 'z') return char(k - 32);
  if ((k >= 'A' && k <= 'Z') || (k >= '0' && k <= '9')) return char(k);
  return alt_letter(k);
}

void help_for(Window w, const char* topic) {
  if (g().help && topic) g().help(w, strip_hot(topic).c_str());
}

}  // namespace

void set_system_menu(PullDown* table) { g().system_menu = table; }
PullDown& system_menu() { return g().system_menu ? *g().system_menu : builtin_system_menu; }

void open_system_menu(Window w) {
  Globals& s = g();
  close_menus();
  PullDown& work = s.system_working;
  // A copy is edited so that one window's states never reach the source table. It lives in the
  // globals because the pull-down window keeps a pointer to it after this function returns.
  work = system_menu();
  bool app = w == s.app || w->cls == WindowClass::Application;
  for (int i = 0; i < item_count(work); ++i) {
    MenuItem& it = work.items[i];
    bool on = true;
    switch (it.command) {
      case ID_SYSRESTORE: on = w->state != WindowState::Normal; break;
      case ID_SYSMOVE: on = (w->attrib & kMovable) && w->state != WindowState::Maximized; break;
      case ID_SYSSIZE: on = (w->attrib & kSizable) && w->state == WindowState::Normal; break;
      case ID_SYSMINIMIZE:
        on = (w->attrib & kMinMaxBox) && w->state != WindowState::Minimized && !app;
        break;
      case ID_SYSMAXIMIZE: on = (w->attrib & kMinMaxBox) && w->state != WindowState::Maximized; break;
      case ID_SYSCLOSE: it.accelerator = app ? key::kAltF4 : key::kCtrlF4; break;
      default: break;
    }
    // Every item's inactive bit is rewritten. Commands outside the switch keep the default and
    // come out active, whatever the source table said.
    if (on) it.attributes &= uint8_t(~kInactive);
    else it.attributes |= kInactive;
  }
  // Set only now, because the close_menus call at the top clears it.
  s.system_target = w;
  int row = w->rect.top + 1;
  s.pulldown = open_pulldown_window(&work, w->rect.left, row, nullptr, true);
}

Window open_pulldown_window(PullDown* pd, int col, int row, Window opener, bool) {
  int width = pulldown_width(*pd);
  int height = item_count(*pd) + 2;
  int cols = screen_cols(), rows = screen_rows();
  // Keeps two columns free on the right: on 80 columns a box of 23 starts at 55 at most. The inner
  // max matters for a box wider than the screen, since std::clamp needs an upper bound not below
  // the lower one.
  col = std::clamp(col, 0, std::max(cols - width - 2, 0));
  if (row + height > rows) row = std::max(rows - height, 0);
  Window w = create_window(WindowClass::PopDownMenu, nullptr, col, row, height, width, nullptr,
                           nullptr, nullptr, kHasBorder | kShadow | kNoClip);
  // The table must be attached before Show, as painting reads it without a null test.
  w->pulldown = pd;
  w->opener = opener;
  w->selection = first_selectable(*pd, pd->selection);
  send_message(w, Msg::Show);
  bring_to_front(w);
  return w;
}

bool menus_open() { return g().menu_bar || g().pulldown || g().cascade; }

void close_menus() {
  Globals& s = g();
  if (s.menu_bar) {
    deactivate_bar();
  } else {
    close_pulldown();
    s.system_target = nullptr;
  }
}

// Looks from the innermost menu outwards, so an open cascade comes before its pull-down and that
// before the bar.
Window menu_capture() {
  Globals& s = g();
  if (s.cascade && s.cascade->alive) return s.cascade;
  if (s.pulldown && s.pulldown->alive) return s.pulldown;
  if (s.menu_bar && s.menu_bar->alive) return s.menu_bar;
  return nullptr;
}

Window focused_document() {
  Globals& s = g();
  // While the bar is active it holds the focus itself, so the window saved on entry stands for the
  // document.
  Window f = s.menu_bar ? s.menu_before : s.focus;
  return is_window(f) ? f : nullptr;
}

// A key that reached the application window: F10, Alt+hot letter, or an accelerator.
int16_t menu_bar_key(Window bar, KeyCode k) {
  MenuBar& table = *bar->parent->menu;
  // An active bar handles its own keys. This cannot loop, because the bar's keyboard case calls
  // back here only when it is not active.
  if (g().menu_bar == bar) return send_message(bar, Msg::Keyboard, k, 0);
  if (k == key::kF10) {
    if (title_count(table) > 0) activate_bar(bar, 0);
    return 1;
  }
  // A title's hot letter takes precedence over an accelerator with the same code. An Alt key that
  // matches no title goes on to the accelerator search.
  if (char letter = alt_letter(k)) {
    int t = hot_title(table, letter);
    if (t >= 0) {
      open_title(bar, t);
      return 1;
    }
  }
  PullDown* owner = nullptr;
  int index = -1;
  each_pulldown(table, [&](PullDown& pd) {
    for (int i = 0; i < item_count(pd) && !owner; ++i)
      if (pd.items[i].accelerator == k && !is_separator(pd.items[i])) {
        owner = &pd;
        index = i;
      }
  });
  if (!owner) return 0;
  // The preparation of the pull-down decides whether the item is active now; a cascade
  // is prepared by the pull-down that opens it.
  Window doc = focused_document();
  if (owner->prepare) owner->prepare(doc, owner);
  if (owner->cascade_id != -1) {
    each_pulldown(table, [&](PullDown& pd) {
      for (int i = 0; i < item_count(pd); ++i)
        if (pd.items[i].command == uint16_t(owner->cascade_id) && (pd.items[i].attributes & kCascaded) &&
            pd.prepare)
          pd.prepare(doc, &pd);
    });
  }
  // The item is looked up again by index after the preparation, so prepare may change states but
  // must keep the items in their places.
  MenuItem& it = owner->items[index];
  if (it.attributes & kInactive) {
    beep();
    return 1;
  }
  if (it.attributes & kToggle) it.attributes ^= kChecked;
  post_message(bar->parent, Msg::Command, it.command, 0);
  return 1;
}

int16_t menu_bar_proc(Window w, Msg msg, Param p1, Param p2) {
  Globals& s = g();
  switch (msg) {
    case Msg::Create:
      w->selection = -1;
      return 1;
    case Msg::Border:
      return 1;
    case Msg::Paint: {
      MenuBar* table = w->parent ? w->parent->menu : nullptr;
      Rect r = w->rect;
      uint8_t a = class_attr(w, kStd), sel = class_attr(w, kSelect), hot = class_attr(w, kHighlight);
      put_text(w, r.left, r.top, "", a, r.width());
      if (!table) return 1;
      for (int i = 0; i < title_count(*table); ++i) {
        const char* t = title_pulldown(*table, i)->title;
        int x = bar_title_col(w, i);
        bool on = i == w->selection;
        put_hot_text(w, x, r.top, std::string(" ") + t + " ", on ? sel : a, on ? sel : hot, -1);
      }
      return 1;
    }
    case Msg::SetFocus:
      // Loss of focus is ignored while a pull-down is open. The focus is not handed back here,
      // since another window has just taken it.
      if (!p1 && s.menu_bar == w && !s.pulldown) {
        // The focus went elsewhere (a click on a window): the bar lets go.
        s.menu_bar = nullptr;
        s.menu_before = nullptr;
        w->selection = -1;
        send_message(w, Msg::Paint);
      }
      return 1;
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      if (s.menu_bar != w) return menu_bar_key(w, k);
      MenuBar& table = *w->parent->menu;
      int n = title_count(table);
      switch (k) {
        // Adding n - 1 steps left without a negative operand: with 5 titles, 0 goes to 4.
        case key::kLeft: activate_bar(w, (w->selection + n - 1) % n); return 1;
        case key::kRight: activate_bar(w, (w->selection + 1) % n); return 1;
        case key::kEnter: case key::kDown: case key::kUp: open_title(w, w->selection); return 1;
        case key::kEsc: case key::kF10: deactivate_bar(); return 1;
        case key::kF1: help_for(w, title_pulldown(table, w->selection)->title); return 1;
        default: break;
      }
      if (char letter = plain_letter(k)) {
        int t = hot_title(table, letter);
        if (t >= 0) open_title(w, t);
        else beep();
        return 1;
      }
      return 1;
    }
    case Msg::LeftButton: {
      MenuBar* table = w->parent->menu;
      int col = int(p1);
      for (int i = 0; i < title_count(*table); ++i) {
        int x = bar_title_col(w, i);
        int len = int(strip_hot(title_pulldown(*table, i)->title).size()) + 2;
        if (col >= x && col < x + len) {
          // A second click on the title whose pull-down is open closes it but leaves the bar
          // active.
          if (s.pulldown && w->selection == i) {
            close_pulldown();
          } else {
            open_title(w, i);
            s.menu_pressed = true;
          }
          return 1;
        }
      }
      if (s.menu_bar == w) deactivate_bar();
      return 1;
    }
    case Msg::ShiftChanged:
      return send_message(w->parent, msg, p1, p2);
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

int16_t pop_down_proc(Window w, Msg msg, Param p1, Param p2) {
  Globals& s = g();
  switch (msg) {
    case Msg::Border:
      return 1;
    case Msg::Paint:
      paint_pulldown(w);
      return 1;
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      PullDown& pd = *w->pulldown;
      Window bar = s.menu_bar;
      switch (k) {
        case key::kUp: w->selection = step_selection(pd, w->selection, -1); break;
        case key::kDown: w->selection = step_selection(pd, w->selection, 1); break;
        case key::kHome: w->selection = first_selectable(pd, 0); break;
        // Stepping back from item 0 wraps to the last item that is not a separator.
        case key::kEnd: w->selection = step_selection(pd, 0, -1); break;
        case key::kEnter: choose(w, w->selection); return 1;
        case key::kEsc:
          // Esc goes back one level: from a cascade to its pull-down, from a pull-down to the bar,
          // and from a system menu out of menu mode.
          if (w == s.cascade) close_cascade();
          else if (bar) close_pulldown();
          else close_menus();
          return 1;
        case key::kF10: close_menus(); return 1;
        case key::kLeft:
          if (w == s.cascade) { close_cascade(); return 1; }
          if (bar) {
            int n = title_count(*bar->parent->menu);
            open_title(bar, (bar->selection + n - 1) % n);
          }
          return 1;
        case key::kRight:
          if (selectable(pd, w->selection) && (pd.items[w->selection].attributes & kCascaded)) {
            choose(w, w->selection);
            return 1;
          }
          if (bar) {
            int n = title_count(*bar->parent->menu);
            open_title(bar, (bar->selection + 1) % n);
          }
          return 1;
        case key::kF1:
          if (selectable(pd, w->selection)) help_for(w, pd.items[w->selection].help);
          return 1;
        default:
          if (char letter = plain_letter(k)) {
            int i = hot_item(pd, letter);
            if (i >= 0) choose(w, i);
            else if (alt_letter(k) && bar) {
              int t = hot_title(*bar->parent->menu, letter);
              if (t >= 0) open_title(bar, t);
            }
            return 1;
          }
          return 1;
      }
      // Reached only by the keys that move the selection; the others return earlier, as they may
      // have closed this window. The selection is -1 when nothing is selectable, so 0 is stored
      // instead.
      if (w->alive) {
        pd.selection = int16_t(std::max(w->selection, 0));
        send_message(w, Msg::Paint);
      }
      return 1;
    }
    case Msg::LeftButton:
    case Msg::DoubleClick: {
      // Inverse of the row used in painting: the first item is one row below the top border. The
      // column test that follows leaves out both side borders.
      int i = int(p2) - w->rect.top - 1;
      if (i >= 0 && i < item_count(*w->pulldown) && int(p1) > w->rect.left && int(p1) < w->rect.right)
        choose(w, i);
      return 1;
    }
    case Msg::MouseMoved: {
      int i = int(p2) - w->rect.top - 1;
      if (selectable(*w->pulldown, i) && i != w->selection) {
        w->selection = i;
        send_message(w, Msg::Paint);
      }
      return 1;
    }
    case Msg::ButtonReleased: {
      // Pressed on the bar, dragged down, released on an item: that item.
      bool dragged = s.menu_pressed;
      // Cleared on any release, so one press on the bar can choose at most one item. Without that
      // press a release does nothing, because a click in the pull-down has already chosen on the
      // way down.
      s.menu_pressed = false;
      int i = int(p2) - w->rect.top - 1;
      if (dragged && selectable(*w->pulldown, i)) choose(w, i);
      return 1;
    }
    case Msg::ShiftChanged:
      // Alt on its own reaches the application, which toggles the bar.
      if (s.menu_bar) return send_message(s.menu_bar, msg, p1, p2);
      // With no bar to pass it to, a shift change whose state lacks Alt closes the menu.
      if (!(uint8_t(p1) & screen::kAlt)) close_menus();
      return 1;
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

}  // namespace tk
