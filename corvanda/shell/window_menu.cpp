/*
 * Lists the application window's children by name in the Window menu and the Windows dialog, and
 * moves the focus to the chosen one. Both start from DocumentChildren, and a choice comes back as
 * a position in that order. The menu rebuilds the list when a choice is made, so the order must
 * not change in between; the dialog keeps its own list of handles. Either way the choice ends in
 * FocusAndRestore.
 */
#include "corvanda/shell/window_menu.h"

#include <string>

#include "corvanda/shell/application_window.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/menus.h"

namespace corvanda {

namespace {

// A window's name in the lists: its title; for a dialog its help topic name.
std::string WindowName(tk::Window wnd) {
  // DocumentChildren leaves out only the two bars, so a dialog can turn up in the lists as well.
  if (tk::window_class(wnd) == tk::WindowClass::Dialog) {
    tk::Dialog* d = tk::dialog_of(wnd);
    if (d && d->help) return d->help;
  }
  const std::string& title = tk::title(wnd);
  return title.empty() ? "Untitled" : title;
}

void FocusAndRestore(tk::Window wnd) {
  tk::set_focus(wnd);
  if (tk::window_state(wnd) == tk::WindowState::Minimized)
    tk::send_message(wnd, tk::Msg::Restore);
}

// The windows listed in the Windows dialog (kept for its OK).
std::vector<tk::Window> g_dialog_windows;

int16_t WindowsDialogProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2) {
  tk::Dialog& d = WindowsDialog;
  switch (msg) {
    case tk::Msg::InitDialog: {
      int16_t r = tk::default_proc(wnd, msg, p1, p2);
      tk::clear_list(d, ID_WINDOWLIST);
      g_dialog_windows.clear();
      tk::Window focus = tk::focus_window();
      int selected = 0;
      for (tk::Window child : DocumentChildren(tk::parent(wnd) ? tk::parent(wnd) : App().window)) {
        // The dialog may itself be a child of the application window and must not list itself.
        if (child == wnd) continue;
        // Taken before the push, so it is the index this child is about to get. The vector and the
        // list box grow together and share their indexes.
        if (child == focus) selected = int(g_dialog_windows.size());
        g_dialog_windows.push_back(child);
        tk::add_list_entry(d, ID_WINDOWLIST, WindowName(child));
      }
      tk::set_list_selection(d, ID_WINDOWLIST, selected);
      if (tk::Window list = tk::control_window(d, ID_WINDOWLIST))
        tk::set_attribute(list, tk::kVScrollBar);
      return r;
    }
    case tk::Msg::Command:
      if (p1 == ID_WINDOWLIST && p2 == tk::kListChoose) {
        // Choosing an entry in the list acts as OK, so the dialog ends by the same path in both
        // cases.
        tk::send_message(wnd, tk::Msg::Command, ID_OK, 0);
        return 1;
      }
      break;
    default:
      break;
  }
  return tk::default_proc(wnd, msg, p1, p2);
}

}  // namespace

std::vector<tk::Window> DocumentChildren(tk::Window app) {
  std::vector<tk::Window> out;
  if (!app) return out;
  tk::Window bar = tk::menu_bar_window(app), status = tk::status_bar_window(app);
  for (tk::Window child : tk::children(app))
    if (child != bar && child != status) out.push_back(child);
  return out;
}

void WindowMenuPreparation(tk::Window focused, tk::PullDown* pulldown) {
  tk::MenuItem* items = pulldown->items;
  pulldown->selection = 0;
  tk::Window app = App().window;
  tk::Window focus = tk::focus_window();
  int listed = 0;
  bool focus_listed = false;
  if (focused != app) {
    for (tk::Window child : DocumentChildren(app)) {
      // Names beyond kWindowListSize are reached through the Windows dialog.
      if (listed == kWindowListSize) break;
      SetWindowListName(listed, WindowName(child).c_str());
      tk::MenuItem& item = items[kFirstWindowPosition + listed];
      // WindowName returns a temporary string, so the item points at the lasting WindowListText
      // entry instead.
      item.title = WindowListText[listed];
      item.command = ID_WINDOW;
      bool is_focus = child == focus || child == focused;
      if (is_focus) {
        item.attributes |= tk::kChecked;
        pulldown->selection = int16_t(kFirstWindowPosition + listed);
        focus_listed = true;
      } else {
        item.attributes &= uint8_t(~tk::kChecked);
      }
      ++listed;
    }
  }
  items[0].title = listed > 0 ? "~Close all" : nullptr;
  int next = kFirstWindowPosition + listed;
  if (listed == kWindowListSize) {
    // The entry for more windows is copied from its fixed place to just behind the last name. If
    // the focused window did not fit in the list, this entry is preselected.
    items[next] = items[kMoreWindowsPosition];
    if (!focus_listed) pulldown->selection = int16_t(next);
    ++next;
  }
  // A null title ends the menu and hides leftovers of a longer list. With a full list this is
  // index kFirstWindowPosition + kWindowListSize + 1, which the item array must have room for.
  items[next].title = nullptr;
}

void ChooseWindowFromMenu(tk::Window app) {
  int position = ShellMenuBar.pulldowns[kWindowMenu].selection - kFirstWindowPosition;
  std::vector<tk::Window> windows = DocumentChildren(app);
  // Rejects items above the window names and positions past the present list.
  if (position < 0 || position >= int(windows.size())) return;
  FocusAndRestore(windows[size_t(position)]);
}

void RunWindowsDialog(tk::Window app) {
  (void)app;
  if (!tk::run_dialog(WindowsDialog, true, WindowsDialogProc)) return;
  int position = tk::list_selection(WindowsDialog, ID_WINDOWLIST);
  App().window_list_position = position;
  // The handles were collected when the dialog opened, so the chosen one is checked again before
  // use.
  if (position >= 0 && position < int(g_dialog_windows.size()) &&
      tk::is_window(g_dialog_windows[size_t(position)]))
    FocusAndRestore(g_dialog_windows[size_t(position)]);
}

}  // namespace corvanda
