// ApplicationWindowBehaviour: the application window class as this program adapts it:
// help commands, the DOS shell, the display options and row switching, the window
// list, closing, and the window's own painting, sizing and keys.
#include "corvanda/shell/application_window.h"

#include <cctype>
#include <cstring>
#include <string>

#include "corvanda/shell/commands.h"
#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/help_window.h"
#include "corvanda/shell/menus.h"
#include "corvanda/shell/options.h"
#include "corvanda/shell/startup.h"
#include "corvanda/shell/window_menu.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/machine.h"
#include "platform/toolkit/colours.h"
#include "platform/toolkit/dialog.h"
#include "platform/toolkit/keys.h"
#include "platform/toolkit/menu.h"

namespace corvanda {

namespace {

ApplicationState g_app;
bool g_display_adapted = false;

bool IsEgaOrVga(pc::AdapterKind a) { return a == pc::AdapterKind::EGA || a == pc::AdapterKind::VGA; }

}  // namespace

void SwitchRows(int rows) {
  if (!IsEgaOrVga(tk::adapter())) return;
  tk::save_cursor();
  tk::set_screen_rows(rows);
  tk::restore_cursor();
}

namespace {

// A maximised window ends on the new last row; any other is shortened when taller than
// the screen and moved up when its top lies on or below the last row. A window that
// covered the whole old screen, as the application window does from its start, goes on
// covering the whole screen, as a maximised one would.
void FitToScreen(tk::Window wnd, int old_rows) {
  int last = tk::screen_rows() - 1;
  tk::Rect r = tk::window_rect(wnd);
  bool whole_screen = r.top == 0 && r.bottom == old_rows - 1;
  if (tk::window_state(wnd) == tk::WindowState::Maximized || whole_screen) {
    tk::send_message(wnd, tk::Msg::Size, r.right, last);
    return;
  }
  if (r.top >= last) {
    tk::send_message(wnd, tk::Msg::Move, r.left, 0);
    r = tk::window_rect(wnd);
  }
  if (r.bottom > last) tk::send_message(wnd, tk::Msg::Size, r.right, last);
}

void ApplyColourScheme() {
  OptionsRecord& o = Options().record;
  const tk::ColourTable& table = tk::scheme_table(o.colour_scheme);
  std::memcpy(o.colours, table.entries, sizeof o.colours);
  tk::set_colours(table);
}

void ApplyWindowOptions(tk::Window wnd) {
  const OptionsRecord& o = Options().record;
  auto set = [wnd](uint32_t attribute, bool on) {
    if (on)
      tk::set_attribute(wnd, attribute);
    else
      tk::clear_attribute(wnd, attribute);
  };
  set(tk::kHasBorder, o.border != 0);
  set(tk::kHasTitleBar, o.title != 0);
  set(tk::kHasStatusBar, o.status_bar != 0);
}

void SetDisplayControls() {
  const OptionsRecord& o = Options().record;
  tk::Dialog& d = DisplayDialog;
  tk::set_checked(d, ID_BORDER, o.border != 0);
  tk::set_checked(d, ID_TITLE, o.title != 0);
  tk::set_checked(d, ID_STATUSBAR, o.status_bar != 0);
  tk::set_checked(d, ID_TEXTURE, o.texture != 0);
  tk::push_radio_button(d, o.colour_scheme == kSchemeMono      ? ID_MONO
                           : o.colour_scheme == kSchemeReverse ? ID_REVERSE
                                                               : ID_COLOR);
  if (ControlIndex(d, ID_25LINES, tk::WindowClass::RadioButton) >= 0) {
    uint16_t lines = o.screen_lines == 50 && ControlIndex(d, ID_50LINES, tk::WindowClass::RadioButton) >= 0
                         ? ID_50LINES
                     : o.screen_lines == 43 ? ID_43LINES
                                            : ID_25LINES;
    tk::push_radio_button(d, lines);
  }
  if (ControlIndex(d, ID_SNOWY, tk::WindowClass::CheckBox) >= 0)
    tk::set_checked(d, ID_SNOWY, o.snow_check != 0);
}

// Made again for the window's attributes now: a status bar turned off goes away.
void RecreateBars(tk::Window wnd) {
  tk::create_menu_bar(wnd);
  tk::create_status_bar(wnd);
}

// Lines: 25, or on an EGA or VGA the 43 or 50 pushed in the dialog.
int ChosenLines(tk::Dialog& d) {
  if (!IsEgaOrVga(tk::adapter())) return 25;
  if (ControlIndex(d, ID_43LINES, tk::WindowClass::RadioButton) >= 0 && tk::is_checked(d, ID_43LINES))
    return 43;
  if (ControlIndex(d, ID_50LINES, tk::WindowClass::RadioButton) >= 0 && tk::is_checked(d, ID_50LINES))
    return 50;
  return 25;
}

void RunDisplayDialog(tk::Window app) {
  SetDisplayControls();
  if (!tk::run_dialog(DisplayDialog, true, nullptr)) return;
  tk::Dialog& d = DisplayDialog;
  OptionsRecord& o = Options().record;

  tk::Window focus = tk::focus_window();
  if (!focus || focus == tk::menu_bar_window(app) || focus == tk::status_bar_window(app))
    focus = app;
  int lines = ChosenLines(d);
  if (lines != ScreenTextRows() && !tk::display_fits_rows(lines)) {
    // Refused over the screen as it stands, not over a hidden window; the rows stay.
    SwitchRows(lines);
    lines = ScreenTextRows();
  }
  tk::send_message(app, tk::Msg::Hide);

  o.colour_scheme = tk::is_checked(d, ID_MONO)      ? kSchemeMono
                    : tk::is_checked(d, ID_REVERSE) ? kSchemeReverse
                                                    : kSchemeColour;
  if (ControlIndex(d, ID_SNOWY, tk::WindowClass::CheckBox) >= 0)
    o.snow_check = tk::is_checked(d, ID_SNOWY);
  tk::refresh_video_state();
  uint8_t mode = bios::video_mode() & 0x7F;  // the BIOS mode: 7 and 2 have no colours
  if ((mode == 7 || mode == 2) && o.colour_scheme == kSchemeColour) o.colour_scheme = kSchemeMono;
  ApplyColourScheme();

  o.screen_lines = uint16_t(lines);
  int old_rows = ScreenTextRows();
  if (lines != old_rows) {
    SwitchRows(lines);
    FitToScreen(app, old_rows);
  }

  o.border = tk::is_checked(d, ID_BORDER);
  o.title = tk::is_checked(d, ID_TITLE);
  o.status_bar = tk::is_checked(d, ID_STATUSBAR);
  o.texture = tk::is_checked(d, ID_TEXTURE);
  ApplyWindowOptions(app);

  RecreateBars(app);
  tk::send_message(app, tk::Msg::Show);
  tk::set_focus(focus);
}

void RunDosShell(tk::Window app) {
  tk::Window focus = tk::focus_window();
  std::optional<std::string> comspec = dos::getenv("COMSPEC");

  tk::send_message(app, tk::Msg::Hide);
  // The interpreter starts with the cursor the user had before the menu.
  tk::exchange_cursor();
  if (ScreenTextRows() != g_app.start_height) SwitchRows(g_app.start_height);
  tk::hide_mouse();

  {
    // The interpreter gets the terminal as it was before the menu, and the notice goes
    // out on it first.
    pc::TerminalLease lease;
    dos::write_stdout(std::string("Enter EXIT to return to ") + kApplicationName + ".");
    if (comspec && !comspec->empty()) {
      uint16_t exit_value = 0;
      dos::exec(*comspec, "", exit_value);  // its exit status does not matter
    }
  }

  if (ScreenTextRows() != Options().record.screen_lines) SwitchRows(Options().record.screen_lines);
  tk::exchange_cursor();
  tk::send_message(app, tk::Msg::Show);
  if (focus && tk::is_window(focus)) tk::set_focus(focus);
  tk::show_mouse();
}

// The Display dialog's "Lines" group and the group to its left.
int BoxIndex(const tk::Dialog& d, const char* text) {
  for (int i = 0; i < ControlCount(d); ++i)
    if (d.controls[i].cls == tk::WindowClass::Box && d.controls[i].text &&
        std::strcmp(d.controls[i].text, text) == 0)
      return i;
  return -1;
}

void RemoveWithLabel(tk::Dialog& d, uint16_t command, tk::WindowClass cls) {
  int at = ControlIndex(d, command, cls);
  if (at < 0) return;
  RemoveControls(d, at, 1);
  int label = ControlIndex(d, command, tk::WindowClass::Text);
  if (label >= 0) RemoveControls(d, label, 1);
}

// Alt+V is both Save's accelerator and the hot letter of "~Vuviverov". While Save can
// be chosen the accelerator wins; otherwise the title opens, so the tools menu stays in
// reach by its letter when no document is open.
bool ChooseActiveAccelerator(tk::Window app, tk::KeyCode key) {
  char letter = tk::alt_letter(key);
  if (!letter) return false;
  bool is_title = false;
  for (const tk::PullDown& pd : ShellMenuBar.pulldowns) {
    if (pd.title == tk::kEndOfBar) break;
    const char* hot = pd.title ? std::strchr(pd.title, '~') : nullptr;
    if (hot && std::toupper(uint8_t(hot[1])) == letter) is_title = true;
  }
  if (!is_title) return false;
  for (tk::PullDown& pd : ShellMenuBar.pulldowns) {
    if (pd.title == tk::kEndOfBar) break;
    for (tk::MenuItem& item : pd.items) {
      if (!item.title) break;
      if (item.accelerator != key || tk::is_separator(item)) continue;
      if (pd.prepare) pd.prepare(tk::focus_window(), &pd);
      if (item.attributes & tk::kInactive) return false;
      if (item.attributes & tk::kToggle) item.attributes ^= tk::kChecked;
      tk::post_message(app, tk::Msg::Command, item.command, 0);
      return true;
    }
  }
  return false;
}

}  // namespace

ApplicationState& App() { return g_app; }

int ScreenTextRows() {
  return IsEgaOrVga(bios::adapter()) ? bios::peek8(bios::kRowsMinusOne) + 1 : 25;
}

bool DisplayDialogAdapted() { return g_display_adapted; }

void AdaptDisplayDialog(pc::AdapterKind adapter) {
  if (g_display_adapted) return;
  g_display_adapted = true;
  tk::Dialog& d = DisplayDialog;
  switch (adapter) {
    case pc::AdapterKind::VGA:
      RemoveWithLabel(d, ID_SNOWY, tk::WindowClass::CheckBox);
      break;
    case pc::AdapterKind::EGA:
      RemoveWithLabel(d, ID_50LINES, tk::WindowClass::RadioButton);
      RemoveWithLabel(d, ID_SNOWY, tk::WindowClass::CheckBox);
      break;
    default: {
      int lines = BoxIndex(d, "Lines");
      if (lines >= 0) RemoveControls(d, lines, 7);  // the box, three buttons, three labels
      int colours = BoxIndex(d, "Colors");
      if (colours >= 0) {
        d.controls[colours].width += 1;
        for (int i = colours; i < colours + 7; ++i) d.controls[i].col += 8;
      }
      break;
    }
  }
}

tk::Window CreateApplicationWindow() {
  uint32_t attributes = tk::kVisible | tk::kMovable | tk::kSizable | tk::kHasBorder |
                        tk::kMinMaxBox | tk::kHasStatusBar | tk::kHasMenuBar |
                        tk::kHasTitleBar | tk::kControlBox;
  return tk::create_window(tk::WindowClass::Application, kApplicationTitle, 0, 0,
                           tk::screen_rows(), tk::screen_cols(), &ShellMenuBar, nullptr,
                           ShellWindowProc, attributes);
}

bool CloseAllDocuments(tk::Window app) {
  tk::set_focus(app);
  bool all = true;
  for (tk::Window child : DocumentChildren(app)) {
    if (!tk::is_window(child)) continue;
    tk::clear_attribute(child, tk::kVisible);
    tk::send_message(child, tk::Msg::Close);
    if (tk::is_window(child)) {  // it kept its text: whatever was closing stops here
      tk::set_attribute(child, tk::kVisible);
      all = false;
      break;
    }
  }
  if (!g_app.closing || !all) tk::repaint(app);
  return all;
}

void EndSession(int status) {
  if (!g_app.window || g_app.end_status != kExitNormal) return;  // already on its way
  g_app.end_status = status;
  tk::post_message(g_app.window, tk::Msg::Close);
}

int16_t ApplicationWindowBehaviour(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2) {
  switch (msg) {
    case tk::Msg::Create: {
      g_app = ApplicationState{};
      g_app.window = wnd;
      g_app.start_height = ScreenTextRows();
      AdaptDisplayDialog(bios::adapter());
      SetDisplayControls();
      int lines = Options().record.screen_lines;
      bool switch_rows = lines != g_app.start_height && IsEgaOrVga(bios::adapter());
      if (switch_rows) SwitchRows(lines);
      ApplyColourScheme();
      ApplyWindowOptions(wnd);
      // The class creates the menu bar and the status bar with the window.
      int16_t r = tk::default_proc(wnd, msg, p1, p2);
      // Created for the old screen: it takes the whole new one.
      if (switch_rows)
        tk::send_message(wnd, tk::Msg::Size, tk::window_rect(wnd).right, tk::screen_rows() - 1);
      tk::show_mouse();
      return r;
    }
    case tk::Msg::Command:
      switch (p1) {
        case ID_DOS: RunDosShell(wnd); return 1;
        case ID_EXIT:
        case ID_SYSCLOSE: tk::post_message(wnd, tk::Msg::Close); return 1;
        case ID_DISPLAY: RunDisplayDialog(wnd); return 1;
        case ID_SAVEOPTIONS: SaveOptions(ProgramPath()); return 1;
        case ID_CLOSEALL: CloseAllDocuments(wnd); return 1;
        case ID_WINDOW: ChooseWindowFromMenu(wnd); return 1;
        case ID_MOREWINDOWS: RunWindowsDialog(wnd); return 1;
        case ID_HELPHELP: ShowHelpTopic(wnd, "HelpHelp"); return 1;
        case ID_EXTHELP: ShowHelpTopic(wnd, "ExtHelp"); return 1;
        case ID_KEYSHELP: ShowHelpTopic(wnd, "KeysHelp"); return 1;
        case ID_HELPINDEX: ShowHelpTopic(wnd, "HelpIndex"); return 1;
        case ID_GENERAL: ShowHelpTopic(wnd, "Background/General"); return 1;
        case ID_HELP: ShowHelpTopic(wnd, "Corvanda"); return 1;
        case ID_LOADHELP: LoadHelpIndex(); return 1;
        case ID_SYSRESTORE:
        case ID_SYSMOVE:
        case ID_SYSSIZE:
        case ID_SYSMINIMIZE:
        case ID_SYSMAXIMIZE: return tk::default_proc(wnd, msg, p1, p2);
        default: {
          // Edit and Search commands go on to the focused document.
          tk::Window focus = tk::focus_window();
          if (focus && focus != wnd && focus != tk::menu_bar_window(wnd))
            tk::post_message(focus, tk::Msg::Command, p1, p2);
          return 1;
        }
      }
    case tk::Msg::Hide: {
      bool had_focus = tk::focus_window() == wnd;
      int16_t r = tk::default_proc(wnd, msg, p1, p2);
      if (had_focus) tk::set_focus(nullptr);
      return r;
    }
    case tk::Msg::Close: {
      g_app.closing = true;
      if (!CloseAllDocuments(wnd)) {
        g_app.closing = false;  // a document kept its text: the menu goes on
        g_app.end_status = kExitNormal;
        return 0;
      }
      g_app.window_list_position = -1;
      // The class posts the stop message that ends the session's message loop.
      int16_t r = tk::default_proc(wnd, msg, p1, p2);
      if (ScreenTextRows() != g_app.start_height) SwitchRows(g_app.start_height);
      UnloadHelpIndex();
      g_app.window = nullptr;
      return r;
    }
    case tk::Msg::Paint:
      tk::fill_client(wnd, Options().record.texture ? 0xB0 : ' ', tk::class_attr(wnd, tk::kStd));
      return 1;
    case tk::Msg::Minimize:
      return 1;  // the application window cannot be minimised
    case tk::Msg::Size: {
      tk::Rect r = tk::window_rect(wnd);
      tk::Param right = p1 < r.left + 30 ? r.left + 30 : p1;
      // The class makes the menu bar and status bar again to the new width.
      return tk::default_proc(wnd, msg, right, p2);
    }
    case tk::Msg::Keyboard:
      // A key between Alt's press and release makes Alt a modifier, not the menu key.
      // Alt+-, Alt+F4, Alt+F6 and the menu bar's keys are the class's.
      g_app.alt_pressed = false;
      if (ChooseActiveAccelerator(wnd, tk::KeyCode(p1))) return 1;
      break;
    case tk::Msg::ShiftChanged:
      if (p1 & screen::kAlt) {
        g_app.alt_pressed = true;
      } else if (g_app.alt_pressed) {
        g_app.alt_pressed = false;
        tk::Window bar = tk::menu_bar_window(wnd);
        if (bar) {
          if (tk::focus_window() != bar) tk::hide_cursor();
          tk::send_message(bar, tk::Msg::Keyboard, tk::key::kF10, 0);
        }
      }
      return 1;
    default:
      break;
  }
  return tk::default_proc(wnd, msg, p1, p2);
}

}  // namespace corvanda
