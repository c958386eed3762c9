// ShellWindowProc: the program's own commands, before the application window's
// behaviour sees them.
#include <algorithm>
#include <cctype>

#include "corvanda/remote/child_programs.h"
#include "corvanda/remote/file_dialog.h"
#include "corvanda/remote/resident.h"
#include "corvanda/remote/transfer_request.h"
#include "corvanda/shell/application_window.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/documents.h"
#include "corvanda/shell/menus.h"
#include "corvanda/shell/message_box.h"
#include "corvanda/shell/options.h"
#include "corvanda/shell/window_menu.h"
#include "platform/base/strings.h"
#include "platform/toolkit/editbox.h"

namespace corvanda {

const char kAboutTitle[] = "        The Dazazu Rodu       ";
const char kAboutText[] =
    "   \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF\n"
    "   \xB3  Provides more tools  \xB3\n"
    "   \xB3                       \xB3\n"
    "   \xB3   and RAM/memory to   \xB3\n"
    "   \xB3                       \xB3\n"
    "   \xB3  Remote Access users  \xB3\n"
    "   \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\n"
    "                            \n"
    "The easily used SAA/CUA Menu\n"
    "interface provides a Chat, an \n"
    "Editor, and file transfer\n"
    "capability, with online help. \n";

void ShowAboutBox() { Message(kAboutTitle, kAboutText); }

namespace {

void OpenCommand(tk::Window app) {
  std::string chosen;
  // A cancelled dialog leaves the windows as they are.
  if (!OpenFileDialog("*.*", chosen)) return;
  if (tk::Window open = FindDocument(app, chosen)) {  // already open: it comes forward
    if (tk::window_state(open) == tk::WindowState::Minimized)
      tk::send_message(open, tk::Msg::Restore);
    tk::set_focus(open);
    return;
  }
  OpenDocumentWindow(app, chosen);
}

// The option, the toolkit's setting and the menu text are three copies of one value. Change the
// width through here so that they stay equal.
void SetTabWidth(int width) {
  Options().record.tab_width = uint16_t(width);
  tk::set_tab_width(width);
  RefreshTabsText(width);
}

// The focused document window, for the File menu's document commands.
tk::Window FocusedDocument() {
  // The answer is null when the focus is on something other than a document; the File menu
  // commands below then do nothing but still count as handled.
  tk::Window focus = tk::focus_window();
  return IsDocumentWindow(focus) ? focus : nullptr;
}

}  // namespace

int16_t ShellWindowProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2) {
  if (msg == tk::Msg::Create) {
    // The default behaviour runs first, then the menu marks and tab width are taken from the
    // options. The options must therefore be loaded before the window is created, as
    // RunMenuSession does.
    int16_t r = ApplicationWindowBehaviour(wnd, msg, p1, p2);
    const OptionsRecord& o = Options().record;
    tk::set_checked(ShellMenuBar, ID_INSERT, o.insert_mode != 0);
    tk::set_checked(ShellMenuBar, ID_WRAP, o.word_wrap != 0);
    tk::set_tab_width(o.tab_width);
    RefreshTabsText(o.tab_width);
    return r;
  }
  if (msg != tk::Msg::Command) return ApplicationWindowBehaviour(wnd, msg, p1, p2);

  OptionsRecord& o = Options().record;
  // A command dealt with here answers 1 and goes no further; the default case hands the others to
  // ApplicationWindowBehaviour.
  switch (p1) {
    case ID_OPEN: OpenCommand(wnd); return 1;
    case ID_NEW: OpenDocumentWindow(wnd, kUnnamed); return 1;
    case ID_SAVE:
    case ID_SAVEAS:
      // A document without a path has no file to go back to, so a plain Save passes the same true
      // argument as Save As.
      if (tk::Window doc = FocusedDocument())
        SaveDocument(doc, p1 == ID_SAVEAS || DocumentPath(doc).empty());
      return 1;
    case ID_DELETEFILE:
      if (tk::Window doc = FocusedDocument()) DeleteDocumentFile(doc);
      return 1;
    case ID_PRINT:
      if (tk::Window doc = FocusedDocument()) PrintDocument(doc);
      return 1;
    case ID_PRINTSETUP: RunPrinterSetup(); return 1;
    case ID_EXIT:
      // A refusal answers 0 and stops the command here. After a yes the command travels on, since
      // ApplicationWindowBehaviour does the actual exit.
      if (!YesNoMessage(" Quit to DOS?")) return 0;
      return ApplicationWindowBehaviour(wnd, msg, p1, p2);
    // The option follows the menu item, and the document being edited follows at once.
    case ID_INSERT:
    case ID_WRAP:
      // Both options are read back from their menu marks whichever item was chosen, so the marks
      // must already show the new state when the command arrives.
      o.insert_mode = tk::is_checked(ShellMenuBar, ID_INSERT);
      o.word_wrap = tk::is_checked(ShellMenuBar, ID_WRAP);
      // Without this the open document would keep its old modes, as only the record has changed so
      // far.
      if (tk::Window doc = FocusedDocument()) TakeEditModes(doc);
      return 1;
    case ID_TAB2: SetTabWidth(2); return 1;
    case ID_TAB4: SetTabWidth(4); return 1;
    case ID_TAB6: SetTabWidth(6); return 1;
    case ID_TAB8: SetTabWidth(8); return 1;
    case ID_ABOUT: ShowAboutBox(); return 1;
    case ID_CHAT: OpenChatWindows(wnd); return 1;
    case ID_SENDFILE:
    case ID_GETFILE:
    case ID_FILE_COPY:
    case ID_ERASE:
    case ID_MOVE: TransferRequest(wnd, uint16_t(p1)); return 1;
    case ID_HANGUP: HangUp(wnd); return 1;
    case ID_UNLOAD:
      if (YesNoMessage("Unload Corvanda?")) {
        // The hot key registration goes first, while the program is still whole. The close is
        // posted rather than sent, so this command finishes before the window handles it.
        UnregisterPopup();
        tk::post_message(wnd, tk::Msg::Close);
      }
      return 1;
    default:
      return ApplicationWindowBehaviour(wnd, msg, p1, p2);
  }
}

}  // namespace corvanda
