/*
 * Takes the program from its arguments to its exit status. The entry checks terminal and video
 * mode, fills the shared ProgramState, then either registers a pop-up, when the resident service
 * is present, or runs a menu session directly. A session saves the screen, loads the options,
 * creates the application window, opens the documents named on the command line and dispatches
 * messages until the loop ends. EndMenuSession then undoes the setup. The options must be loaded
 * before the window is created, because its creation handler reads them.
 */
#include "corvanda/shell/startup.h"

#include <cctype>

#include "corvanda/remote/resident.h"
#include "corvanda/remote/transfer_file.h"
#include "corvanda/shell/application_window.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/documents.h"
#include "corvanda/shell/help_window.h"
#include "corvanda/shell/menus.h"
#include "corvanda/shell/message_box.h"
#include "corvanda/shell/options.h"
#include "platform/base/strings.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "platform/toolkit/boxes.h"
#include "platform/toolkit/files.h"
#include "platform/toolkit/menu.h"

namespace corvanda {

namespace {

ProgramState g_program;

// Argument 1: the element after the argument cursor.
const std::string* ArgumentOne() {
  size_t at = g_program.argument_cursor + 1;
  return at < g_program.arguments.size() ? &g_program.arguments[at] : nullptr;
}

void ProcessCommandLine(tk::Window app) {
  ProgramState& p = g_program;
  const std::string* first = ArgumentOne();
  if (!first || p.argument_count <= 1) return;
  // The comparison ignores case and looks at the first argument only, so further arguments are
  // dropped. The zero count makes a later call return at once.
  if (base::iequal(*first, "CHAT")) {
    OpenChatWindows(app);
    p.argument_count = 0;
    return;
  }
  // One plain name is only noted here; count and cursor stay put, so RunMenuSession can still
  // fetch it with ArgumentOne and open it as a large document.
  if (p.argument_count == 2 && first->find('*') == std::string::npos) {
    p.single_document = true;
    return;
  }
  // The count includes the program name, so it stops at 1. For two file arguments it goes 3, 2, 1
  // while the cursor goes 0, 1, 2, always one behind the next argument.
  while (p.argument_count > 1) {
    const std::string* argument = ArgumentOne();
    if (!argument) break;
    ExpandDocumentArguments(app, *argument);
    --p.argument_count;
    ++p.argument_cursor;
    if (dos::free_memory() < kLowMemory) {
      Message("Limited RAM", "Under 15,000 bytes free.");
      break;
    }
  }
}

}  // namespace

ProgramState& Program() { return g_program; }
const std::string& ProgramPath() { return g_program.program_path; }

void SoundBeep() { bios::beep(); }

int ProgramEntry(const dos::ProgramArgs& args) {
  if (const std::string& why = pc::no_terminal(); !why.empty()) {
    std::string message = "corvanda needs a terminal of at least 80x25, or a key script\n(" + why + ")\n";
    size_t written;
    dos::write(dos::kStderr, message.data(), message.size(), written);
    return kExitCannotStart;
  }
  std::vector<std::string> arguments(args.argv, args.argv + args.argc);
  return ProgramEntry(arguments, dos::program_path());
}

int ProgramEntry(const std::vector<std::string>& arguments, const std::string& program_path) {
  // In a graphics mode the text screen cannot be drawn, so a beep stands in for a message.
  if (!bios::is_text_mode()) {
    SoundBeep();
    return kExitGraphicsScreen;
  }
  // Starts from a fresh state, so a second call in one process inherits no cursor or
  // single-document flag.
  g_program = ProgramState{};
  g_program.argument_count = int16_t(arguments.size());
  g_program.arguments = arguments;
  g_program.program_path = program_path;
  SetHomeDirectory(program_path);
  ResidentMode = ResidentServicePresent();
  if (!ResidentMode) return RunMenuSession();
  MoveUnloadOverDosShell();
  {
    // The line belongs on the screen the program returns to, not on the PC screen
    // that goes away with it.
    pc::TerminalLease lease;
    dos::write_stdout("  The Dazazu Rodu is setup as a TSR.  The Hot key is Control -\n");
  }
  RegisterPopup(0x04, 0x0C);  // Ctrl and the "-" key; the answer does not matter
  return kExitNormal;
}

int RunMenuSession() {
  ProgramState& p = g_program;
  if (!tk::init_message_system()) {
    ErrorMessage(" Message system setup failed. ");
    dos::terminate(kExitMessageSystem);
  }
  tk::set_system_menu(&WindowSystemMenu);
  tk::set_help_handler(ShowHelpTopic);
  tk::set_box_dialogs({&MsgBoxDialog, &SliderBoxDialog, &SearchTextDialog, &ReplaceTextDialog});

  // Cursor and screen are saved before the first window is drawn, as EndMenuSession puts both
  // back.
  p.saved_cursor_col = bios::cursor_col();
  p.saved_cursor_row = bios::cursor_row();
  SaveScreen();

  // With no options file opened, the line count follows the present screen instead of the record's
  // default of 25.
  if (!LoadOptions(p.program_path)) Options().record.screen_lines = uint16_t(ScreenTextRows());

  tk::Window app = CreateApplicationWindow();
  if (ResidentMode) ShowResidentBanner(app);
  ProcessCommandLine(app);
  CutFileMenu();
  // Documents the command line opened keep the focus on the last one, as after any open,
  // so the keyboard reaches it.
  tk::Window opened = tk::focus_window();
  tk::set_focus(app);
  if (opened && opened != app && tk::is_window(opened) && tk::parent(opened) == app)
    tk::set_focus(opened);
  if (p.single_document) {
    if (const std::string* name = ArgumentOne()) OpenLargeDocumentWindow(app, *name);
  }
  // Nothing on the first screen needs the help index: the screen goes out first.
  tk::show_screen();
  if (!Help().index_read) LoadHelpIndex();
  while (tk::dispatch_message()) {
  }
  // Read before the session is torn down.
  int status = App().end_status;
  EndMenuSession();
  return status;
}

void EndMenuSession() {
  if (!ResidentMode) {
    // The transfer file is removed only by a direct run; a resident copy leaves it in place
    // between sessions.
    const std::string& path = TransferFiles().TransferFilePath;
    uint8_t attributes;
    if (dos::get_attributes(path, attributes) == dos::kOk) dos::remove(path);
  }
  // The toolkit stops before the old screen returns, so it cannot draw over it.
  tk::end_message_system();
  RestoreScreen();
  bios::set_cursor(g_program.saved_cursor_col, g_program.saved_cursor_row);
}

void ExpandDocumentArguments(tk::Window app, const std::string& argument) {
  std::string directory, pattern;
  if (!tk::complete_path(argument, directory, pattern)) return;
  dos::FindData found;
  if (tk::find_first_asking(pattern, 0, found) != dos::kOk) return;
  do {
    OpenDocumentWindow(app, directory + found.name);
    // Stops quietly; ProcessCommandLine makes the same test afterwards and shows the message.
    if (dos::free_memory() < kLowMemory) return;
  } while (dos::find_next(found) == dos::kOk);
}

}  // namespace corvanda
