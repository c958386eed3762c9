// The application window: the menu bar under the title, the status bar on the bottom
// row, keys that reach it go to the menu bar (titles, hot letters, accelerators), a
// bare Alt press activates the bar, Alt+F4 closes, Alt+F6 walks the windows.
#include <cstdio>

#include "platform/toolkit/commands.h"
#include "platform/toolkit/internal.h"

namespace tk {

namespace {

Rect bar_row(Window app, bool bottom) {
  Rect r = app->rect;
  int inset = (app->attrib & kHasBorder) ? 1 : 0;
  int row = bottom ? r.bottom : r.top + ((app->attrib & (kHasBorder | kHasTitleBar)) ? 1 : 0);
  return Rect{r.left + inset, row, r.right - inset, row};
}

Window make_bar(Window app, WindowClass cls, bool bottom) {
  Rect r = bar_row(app, bottom);
  Window w = create_window(cls, nullptr, r.left, r.top, 1, r.width(), nullptr, app, nullptr,
                           kNoClip);
  w->frame_in_parent = true;
  send_message(w, Msg::Show);
  return w;
}

// A document window in the application: not a bar, not a menu.
bool is_document_child(Window app, Window w) {
  return w && w != app && is_ancestor(app, w) && !w->frame_in_parent &&
         w->cls != WindowClass::PopDownMenu;
}

}  // namespace

void create_menu_bar(Window app) {
  if (!app) return;
  if (app->menubar) {
    Window old = app->menubar;
    app->menubar = nullptr;
    send_message(old, Msg::Close);
  }
  if (!(app->attrib & kHasMenuBar) || !app->menu) return;
  app->menubar = make_bar(app, WindowClass::MenuBar, false);
}

void create_status_bar(Window app) {
  if (!app) return;
  if (app->statusbar) {
    Window old = app->statusbar;
    app->statusbar = nullptr;
    send_message(old, Msg::Close);
  }
  if (!(app->attrib & kHasStatusBar)) return;
  app->statusbar = make_bar(app, WindowClass::StatusBar, true);
  app->statusbar->title = app->status_text;
}

int16_t application_proc(Window w, Msg msg, Param p1, Param p2) {
  Globals& s = g();
  switch (msg) {
    case Msg::Create:
      create_menu_bar(w);
      create_status_bar(w);
      return 1;
    case Msg::Paint:
      fill_client(w, ' ', class_attr(w, kStd));
      return 1;
    case Msg::Size: {
      int16_t r = normal_proc(w, msg, p1, p2);
      create_menu_bar(w);
      create_status_bar(w);
      return r;
    }
    case Msg::Maximize:
    case Msg::Restore: {
      int16_t r = normal_proc(w, msg, p1, p2);
      create_menu_bar(w);
      create_status_bar(w);
      return r;
    }
    case Msg::Minimize:
      return 1;  // the application window stays
    case Msg::Close: {
      // The documents close first (they may ask questions), then the loop stops.
      int16_t r = normal_proc(w, msg, p1, p2);
      post_message(nullptr, Msg::Stop);
      return r;
    }
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      if (s.dragging) return normal_proc(w, msg, p1, p2);
      if (k == key::kAltMinus) {
        open_system_menu(w);
        return 1;
      }
      if (k == key::kAltF4) {
        post_message(w, Msg::Close);
        return 1;
      }
      if (k == key::kF1) {  // the application's own help
        send_message(w, Msg::Command, ID_HELP, 0);
        return 1;
      }
      if (k == key::kAltF6) {
        Window f = s.focus;
        Window doc = f;
        while (doc && doc->parent && doc->parent != w) doc = doc->parent;
        Window next = is_document_child(w, doc) ? next_focus_window(doc) : nullptr;
        if (!next) {
          for (Window c : w->children)
            if (is_document_child(w, c) && (c->attrib & kVisible)) { next = c; break; }
        }
        if (next) set_focus(next);
        return 1;
      }
      if (w->menubar) return menu_bar_key(w->menubar, k);
      return 0;
    }
    case Msg::ShiftChanged: {
      // Alt pressed and released on its own activates the menu bar, as F10 does.
      if (uint8_t(p1) & screen::kAlt) {
        s.app_alt_down = true;
      } else if (s.app_alt_down) {
        s.app_alt_down = false;
        if (w->menubar) send_message(w->menubar, Msg::Keyboard, key::kF10, 0);
      }
      return 1;
    }
    case Msg::AddStatus: {
      const char* text = param_text(p1);
      w->status_text = text ? text : "";
      if (w->statusbar) {
        w->statusbar->title = w->status_text;
        send_message(w->statusbar, Msg::Paint);
      }
      return 1;
    }
    case Msg::Command: {
      uint16_t id = uint16_t(p1);
      if (id >= ID_SYSRESTORE && id <= ID_SYSCLOSE) return normal_proc(w, msg, p1, p2);
      // Commands for the document in focus (edit and search) go on to it.
      if (is_document_child(w, s.focus)) {
        post_message(s.focus, Msg::Command, p1, p2);
        return 1;
      }
      return 0;
    }
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

int16_t status_bar_proc(Window w, Msg msg, Param p1, Param p2) {
  switch (msg) {
    case Msg::Create:
      set_timer(w, 1000, true);
      w->selection = host().minutes_of_day();
      return 1;
    case Msg::Paint: {
      Rect r = w->rect;
      uint8_t a = class_attr(w, kStd);
      put_text(w, r.left, r.top, " " + w->title, a, r.width() - 6);
      int m = host().minutes_of_day();
      char clock[16];
      std::snprintf(clock, sizeof clock, "%02d:%02d ", (m / 60) % 24, m % 60);
      put_text(w, r.right - 5, r.top, clock, a, 6);
      return 1;
    }
    case Msg::Border:
      return 1;
    case Msg::Timer: {
      int m = host().minutes_of_day();
      if (m != w->selection) {
        w->selection = m;
        send_message(w, Msg::Paint);
      }
      return 1;
    }
    case Msg::Keyboard:
    case Msg::LeftButton:
      return 0;
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

}  // namespace tk
