#include "corvanda/remote/transfer_request.h"

#include <cctype>

#include "corvanda/remote/child_programs.h"
#include "corvanda/remote/file_dialog.h"
#include "corvanda/remote/file_names.h"
#include "corvanda/remote/resident.h"
#include "corvanda/remote/transfer_file.h"
#include "corvanda/shell/application_window.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/message_box.h"
#include "platform/base/strings.h"
#include "platform/dos/dos.h"
#include "platform/toolkit/boxes.h"

namespace corvanda {

namespace {

TransferRequestState g_request;

struct Kind {
  uint16_t command;
  const char* header;
  bool destination;  // chosen by the user, passed as " -D"
};
constexpr Kind kKinds[] = {
    {ID_SENDFILE, "[SEND]", false},  {ID_GETFILE, "[RECEIVE]", false},
    {ID_FILE_COPY, "[COPY]", true},  {ID_ERASE, "[ERASE]", false},
    {ID_MOVE, "[MOVE]", true},
};

const Kind* KindOf(uint16_t command) {
  for (const Kind& k : kKinds)
    if (k.command == command) return &k;
  return nullptr;
}

std::string Quoted(const std::string& parameter) {
  return parameter.find(' ') == std::string::npos ? parameter : '"' + parameter + '"';
}

// The session is on its way out (an exit status is set): the request stops.
bool Ending() { return App().end_status != kExitNormal; }

// A file or directory of that name, or a pattern matching at least one entry of any
// kind; with `asterisk_counts`, any name holding "*" too.
bool NameExists(const std::string& name, bool asterisk_counts) {
  if (asterisk_counts && name.find('*') != std::string::npos) return true;
  uint8_t attributes;
  if (dos::get_attributes(name, attributes) == dos::kOk) return true;
  dos::FindData found;
  return dos::find_first(name, dos::kHidden | dos::kSystem | dos::kDirectory, found) == dos::kOk;
}

// A name without a drive gets the current directory in front. False when the current
// directory cannot be read (the program is then ending).
bool CompletePath(std::string& name) {
  if (name.find(':') != std::string::npos) return true;
  std::string current;
  if (!CurrentDirectoryOrEnd(current)) return false;
  if (!name.empty() && name[0] == '\\') {
    // Rooted on the current drive: only the drive goes in front.
    name = current.substr(0, 2) + name;
  } else {
    if (current.size() > 3) current += '\\';
    name = current + name;
  }
  return true;
}

std::string BoxTitle(int count) {
  std::string title = "Previous ";
  if (count < 100) title += '#';
  title += std::to_string(count);
  if (count < 10) title += ' ';
  return title;
}

void ReportUnableToOpen() {
  const TransferFileState& t = TransferFiles();
  ErrorMessage("Unable to open " +
               (t.TransferFilePath.size() <= 45 ? t.TransferFilePath : t.TransferFileName));
}

// Everything of one request that the steps share.
struct Request {
  const Kind* kind = nullptr;
  tk::Window window = nullptr;
  dos::TextFile file;
  bool write_failed = false;
  tk::Window name_box = nullptr;
  std::string name = "*.*";   // the current name
  std::string last_accepted;
  int count = 0;
  bool accepted_any = false;

  void WriteLine(const std::string& line) {
    if (file.write(line + "\n") != dos::kOk) write_failed = true;
  }
  void CloseNameBox() {
    if (name_box && tk::is_window(name_box)) tk::close_window(name_box);
    name_box = nullptr;
  }
};

// The selection: one dialog after another until GO or Cancel. False when the program
// is ending.
bool SelectNames(Request& r) {
  TransferDialogState& go = TransferDialog();
  bool more = true;
  while (more) {
    more = TransferFileDialog(go.RememberedSpec, r.name);
    if (Ending()) return false;
    if (go.GoFlag) {
      if (!r.name.empty() && r.name.back() == '\\') r.name += go.RememberedSpec;
      if (!r.accepted_any)
        r.WriteLine(r.name);
      else
        r.name = r.last_accepted;
      return true;
    }
    if (r.name.empty()) continue;
    r.CloseNameBox();
    r.name = base::upper(r.name);
    ++r.count;
    std::string title = BoxTitle(r.count);
    if (!CompletePath(r.name)) return false;
    if (NameExists(r.name, true)) {
      r.last_accepted = r.name;
      r.WriteLine(r.name);
      r.name_box = ShowNameBox(title.c_str(), r.name);
      r.accepted_any = true;
    } else {
      ReportMissingFile(r.name);
    }
  }
  return true;
}

// Copy and Move: the destination, chosen from the drive's root; only GO confirms it.
void ChooseDestination(Request& r, const std::string& start_directory) {
  TransferDialogState& go = TransferDialog();
  tk::Window box = ShowNameBox("Directory Selection",
                               " Please use Alt-D then choose a destination directory. ");
  dos::change_directory(std::string(1, char('A' + dos::current_drive())) + ":\\");
  go.RememberedSpec.clear();
  std::string destination;
  TransferFileDialog(go.RememberedSpec, destination);
  ChangeToDirectory(start_directory);
  if (!destination.empty())
    r.name = destination;
  else
    go.GoFlag = false;
  if (tk::is_window(box)) tk::close_window(box);
}

// The request from the end of the selection on (the transfer file is closed).
void FinishRequest(Request& r, const std::string& start_directory) {
  TransferDialogState& go = TransferDialog();
  if (r.name.empty()) return;
  bool found = NameExists(r.name, false);
  if (!found) {
    go.GoFlag = false;
    ReportMissingFile(r.name);
  }
  if (r.kind->command == ID_SENDFILE && r.accepted_any) {
    std::string text = std::to_string(r.count);
    if (r.count >= 2) text += "@" + TransferFiles().TransferFileName;
    ShowNameBox(" Send", text);  // stays until the session ends
  } else if (r.kind->destination) {
    ChooseDestination(r, start_directory);
    if (Ending()) return;
  } else {
    r.name = DirectoryPart(r.name);
  }
  if (!found) go.GoFlag = false;
  if (!go.GoFlag) return;

  if (r.kind->destination || r.kind->command == ID_ERASE) g_request.Add("-D" + r.name);
  g_request.Add("-SHOW");
  // A longer command tail would reach the transfer program cut, naming another file.
  if (g_request.CommandTail.size() > kCommandTailLimit) {
    ErrorMessage("The command line for ZEZUDA.EXE is longer than 126 characters.");
    go.GoFlag = false;
    return;
  }
  CarryOutRequest(r.window);
}

}  // namespace

void TransferRequestState::Add(const std::string& parameter) {
  GatherParameters += " " + parameter;
  CommandTail += " " + Quoted(parameter);
}

bool TakeFreeTransferFileName() {
  int counter = 0;
  uint8_t attributes;
  while (dos::get_attributes(TransferFiles().TransferFilePath, attributes) == dos::kOk) {
    if (++counter > kLastTransferNumber) return false;
    SetTransferFileName(counter);
  }
  return true;
}

TransferRequestState& TransferRequests() { return g_request; }
void ResetTransferRequests() { g_request = TransferRequestState{}; }

void TransferRequest(tk::Window window, uint16_t command) {
  const Kind* kind = KindOf(command);
  if (!kind) return;
  TransferDialogState& go = TransferDialog();
  go.RememberedSpec = "*.*";
  std::string start_directory;
  CurrentDirectory(start_directory);

  if (ResidentMode && !TakeFreeTransferFileName()) {
    ReportUnableToOpen();
    return;
  }
  Request r;
  r.kind = kind;
  r.window = window;
  if (dos::TextFile::create(TransferFiles().TransferFilePath, r.file) != dos::kOk) {
    ReportUnableToOpen();
    return;
  }
  g_request = TransferRequestState{};
  g_request.GatherParameters = "@" + TransferFiles().TransferFilePath;
  g_request.CommandTail = " " + Quoted(g_request.GatherParameters);
  go.GoFlag = false;
  go.RequestInProgress = true;

  r.WriteLine(kind->header);
  bool going_on = true;
  if (command == ID_GETFILE) {
    r.WriteLine("FILE(s)");
    go.GoFlag = true;
  } else {
    going_on = SelectNames(r);
  }
  if (r.file.close() != dos::kOk) r.write_failed = true;
  r.CloseNameBox();

  if (going_on && r.write_failed) {
    // A transfer file that lost names would have the transfer program work on the
    // wrong files.
    ErrorMessage("Unable to write " + TransferFiles().TransferFileName);
    go.GoFlag = false;
  } else if (going_on) {
    FinishRequest(r, start_directory);
  }
  go.RequestInProgress = false;
  ChangeToDirectory(start_directory);
}

tk::Window ShowNameBox(const char* title, std::string_view text) {
  std::string shown = NamePart(text.empty() ? std::string_view("Blank") : text);
  int col = 1, row = 10;
  int width = std::max<int>(int(shown.size()) + 2, 14);
  if (base::istarts_with(title, " Send")) {
    col = 65, row = 21, width = 14;
  } else if (base::iequal(title, "Directory Selection")) {
    row = 22;
  }
  int lines = 1;
  for (char c : shown) lines += c == '\n';
  return tk::text_box_window(tk::application_window(), title, shown, col, row, lines + 2, width,
                             NoticeAttribute());
}

void ReportMissingFile(std::string& name) {
  tk::beep();
  tk::beep();
  std::string part = NamePart(name);
  ErrorMessage("Unable to find  " + (part.empty() ? std::string("Blank name") : part));
  name.clear();
}

}  // namespace corvanda
