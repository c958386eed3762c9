/*
 * Runs the transfer program or the hang-up batch file on the terminal that the menu otherwise
 * occupies. Each command first looks for its file, then encloses the child between
 * HandScreenToChild and TakeScreenBack, which share the remembered focus window and the terminal
 * lease and have to be called as a pair. In resident mode no child starts: a transfer is appended
 * to a batch file instead, and a hang-up is refused.
 */
#include "corvanda/remote/child_programs.h"

#include <optional>

#include "corvanda/remote/file_dialog.h"
#include "corvanda/remote/resident.h"
#include "corvanda/remote/transfer_file.h"
#include "corvanda/remote/transfer_request.h"
#include "corvanda/shell/application_window.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/message_box.h"
#include "corvanda/shell/options.h"
#include "platform/base/strings.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/machine.h"

namespace corvanda {

namespace {

constexpr uint64_t kResidentNoticeMs = 5000;
// Keeps the child's last output on the terminal this long before the menu covers it.
constexpr uint64_t kAfterChildMs = 2000;

tk::Window g_focus = nullptr;  // the window that had the focus before a hand-over
std::optional<pc::TerminalLease> g_lease;  // held from HandScreenToChild to TakeScreenBack

// Tries the current directory first, then the PATH pieces in order; the first match wins. With
// C:\DATA current and PATH "C:\BIN; ;D:\T" it looks in C:\DATA, C:\BIN and D:\T, skipping the
// blank piece. On false the error has been shown and the session end requested, so callers add no
// message.
bool FindComponent(const char* name, const char* missing_text, std::string& program) {
  std::string current;
  if (!CurrentDirectoryOrEnd(current)) return false;
  std::vector<std::string> directories{current};
  for (const std::string& piece : base::split(dos::getenv("PATH").value_or(""), ';'))
    if (std::string_view dir = base::trim(piece); !dir.empty()) directories.emplace_back(dir);
  for (std::string dir : directories) {
    // A root such as "C:\" already ends in a backslash; "C:\DATA" needs one before the name.
    if (dir.back() != '\\') dir += '\\';
    uint8_t attributes;
    // A directory that happens to bear the name does not count, and the search goes on.
    if (dos::get_attributes(dir + name, attributes) == dos::kOk && !(attributes & dos::kDirectory) &&
        dos::full_path(dir + name, program) == dos::kOk)
      return true;
  }
  ErrorMessage(missing_text);
  EndSession(kExitComponentMissing);
  return false;
}

// Waits for the child and says when it could not even start; its exit status does not
// matter.
void RunChild(const std::string& program, const std::string& tail) {
  uint16_t exit_value = 0;
  if (dos::exec(program, tail, exit_value) != dos::kOk)
    dos::write_stdout("Unable to start " + program + "\n");
}

}  // namespace

bool FindGatherProgram(std::string& program) {
  return FindComponent("ZEZUDA.EXE", "ZEZUDA.EXE is missing.  Put it somewhere on your path.",
                       program);
}

bool FindHangupFile(std::string& program) {
  return FindComponent("ZIZIRE.BAT",
                       " The Hangup file is missing.  Put it somewhere on your path. ", program);
}

void CarryOutRequest(tk::Window window) {
  std::string program;
  if (FindGatherProgram(program)) {
    const TransferRequestState& request = TransferRequests();
    if (ResidentMode) {
      tk::Window notice = MomentaryMessage("Resident mode:  VODIVID.BAT is setup.  Run it later.");
      // The queued line takes GatherParameters, while a child started at once gets CommandTail.
      AppendCatchupLine(program, request.GatherParameters);
      pc::clock::wait_ms(kResidentNoticeMs);
      if (tk::is_window(notice)) tk::close_window(notice);
    } else {
      HandScreenToChild(window);
      dos::write_stdout("\nProgram: " + program + "\nParameters: " + request.GatherParameters +
                        " \n");
      RunChild(program, request.CommandTail);
      dos::write_stdout("\nDone.\n");
      pc::clock::wait_ms(kAfterChildMs);
      TakeScreenBack(window);
    }
  }
  // Cleared whether or not the program was found, so this request's GO does not carry over.
  TransferDialog().GoFlag = false;
}

void HangUp(tk::Window window) {
  if (ResidentMode) {
    ErrorMessage(" Unable to hangup while resident. ");
    return;
  }
  std::string program;
  if (FindHangupFile(program)) {
    HandScreenToChild(window);
    dos::write_stdout("\nProgram: " + program + "\nParameters: " + kHangupParameter + "\n");
    // A batch file: the platform runs it as the command interpreter would.
    RunChild(program, std::string(" ") + kHangupParameter);
    pc::clock::wait_ms(kAfterChildMs);
    TakeScreenBack(window);
  }
  TransferDialog().GoFlag = false;
}

void AppendCatchupLine(const std::string& program, const std::string& parameters) {
  std::string path = TransferFiles().HomeDirectory + "VODIVID.BAT";
  dos::Handle h;
  dos::Error e = dos::open(path, dos::Access::Write, h);
  // Only a missing file is created; other open errors end in the message below.
  if (e == dos::kFileNotFound) e = dos::create(path, 0, h);
  if (e != dos::kOk) {
    ErrorMessage("Unable to setup catchup.bat");
    return;
  }
  std::string line = program + " " + parameters + " \r\n";
  uint64_t end;
  size_t written = 0;
  // The chain stops at the first failure, so a failed seek cannot let the line overwrite the start
  // of the file. Comparing the lengths catches a write that succeeded only in part.
  bool ok = dos::seek(h, 0, dos::Seek::End, end) == dos::kOk &&
            dos::write(h, line.data(), line.size(), written) == dos::kOk &&
            written == line.size();
  // The handle is closed even after a failed write, and a failing close counts as failure too.
  if (dos::close(h) != dos::kOk) ok = false;
  if (!ok) ErrorMessage("Unable to setup catchup.bat");
}

// The order matters: the focus is noted before the window is hidden, and the blank screen is
// presented before the lease gives the terminal away.
void HandScreenToChild(tk::Window window) {
  g_focus = tk::focus_window();
  tk::send_message(window, tk::Msg::Hide);
  tk::exchange_cursor();
  tk::hide_mouse();
  bios::text_screen().clear();
  bios::set_cursor(0, 0);
  bios::present();
  // From here until TakeScreenBack the terminal is the child's (and the lines printed
  // around it go out on it).
  g_lease.emplace();
}

void TakeScreenBack(tk::Window window) {
  // The lease ends first, so that the menu is drawn on a terminal it holds again.
  g_lease.reset();
  int lines = Options().record.screen_lines;
  // The row count may differ after the child: with 50 lines in the options and 25 on the screen,
  // this switches back to 50.
  if (ScreenTextRows() != lines) SwitchRows(lines);
  tk::exchange_cursor();
  tk::send_message(window, tk::Msg::Show);
  if (g_focus && tk::is_window(g_focus)) tk::set_focus(g_focus);
  g_focus = nullptr;
  tk::show_mouse();
}

}  // namespace corvanda
