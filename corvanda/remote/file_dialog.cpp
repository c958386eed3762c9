/*
 * Lets the user pick a file or directory in a modal dialog, for opening, saving and transfers.
 * FileDialog fills the shared state and runs the dialog; FileDialogProc passes each control's
 * notifications to a handler that edits the specification, lists again, or stores DialogResult and
 * ends the dialog. Listing can change the current directory, so FileDialog notes it beforehand,
 * composes the answer from the old and new directories, and only then goes back.
 */
#include "corvanda/remote/file_dialog.h"

#include <cctype>

#include "corvanda/remote/file_names.h"
#include "corvanda/remote/transfer_file.h"
#include "corvanda/shell/application_window.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/dialogs.h"
#include "corvanda/shell/message_box.h"
#include "platform/dos/dos.h"
#include "platform/toolkit/files.h"

namespace corvanda {

namespace {

constexpr size_t kBufferLimit = 80;
constexpr int kNameLimit = 64;

FileDialogState g_state;
TransferDialogState g_transfer;

// Cuts the end off without notice: a path of 83 characters limited to 80 loses its last three.
std::string Limit(std::string s, size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

bool HasFileList(tk::Dialog& d) { return ControlIndex(d, ID_FILES, tk::WindowClass::ListBox) >= 0; }

void Accept(tk::Window wnd) { tk::end_dialog(wnd, true); }

// An incomplete name does not close the dialog: it becomes the next thing to list. Only a complete
// one is stored as the result.
void OkCommand(tk::Window wnd, tk::Dialog& d) {
  FileDialogState& s = g_state;
  g_transfer.GoFlag = false;
  s.FileName = Limit(tk::control_text(d, ID_FILENAME), kNameLimit);
  s.FileSpec = s.FileName;
  if (IsIncompleteName(s.FileName)) {
    s.FileName.clear();
    InitDialogLists(d);
    // Read after the listing, because a successful InitDialogLists strips the path from FileSpec
    // and the search specification should be the file part alone.
    s.SearchSpec = s.FileSpec;
    return;
  }
  s.DialogResult = s.FileSpec;
  Accept(wnd);
}

// Unlike OK, GO accepts the field without testing for an incomplete name, so a pattern or a
// directory can be the result.
void GoCommand(tk::Window wnd, tk::Dialog& d) {
  FileDialogState& s = g_state;
  s.FileSpec = Limit(tk::control_text(d, ID_FILENAME), kNameLimit);
  // A directory selected in the list but not entered shows in the name field with its
  // drive; the shown directory in front of it would name no directory at all.
  bool own_drive = s.FileSpec.size() >= 2 && s.FileSpec[1] == ':';
  s.DialogResult = own_drive ? s.FileSpec
                             : Limit(tk::control_text(d, ID_PATH) + s.FileSpec, kBufferLimit);
  g_transfer.GoFlag = true;
  Accept(wnd);
}

// Entering the field does nothing, leaving it only records the name, and any other notification
// goes on as OK does.
void NameFieldCommand(tk::Window wnd, tk::Dialog& d, tk::Param notification) {
  FileDialogState& s = g_state;
  if (notification == tk::kEnterFocus) return;
  s.FileName = Limit(tk::control_text(d, ID_FILENAME), kNameLimit);
  // While TransferMode is non-zero, an incomplete name typed here leaves SearchSpec alone, unless
  // the dialog is saving.
  if ((s.TransferMode == 0 && IsIncompleteName(s.FileName)) || s.SavingMode)
    s.SearchSpec = NamePart(s.FileName);
  if (notification == tk::kLeaveFocus) return;
  OkCommand(wnd, d);
}

void FileListCommand(tk::Window wnd, tk::Dialog& d, tk::Param notification) {
  FileDialogState& s = g_state;
  if (notification != tk::kListSelection && notification != tk::kEnterFocus &&
      notification != tk::kListChoose)
    return;
  int selected = tk::list_selection(d, ID_FILES);
  // With nothing selected, the name field keeps its text.
  if (selected < 0) return;
  s.FileName = tk::list_entry(d, ID_FILES, selected);
  tk::set_control_text(d, ID_FILENAME, s.FileName);
  if (notification == tk::kListChoose) OkCommand(wnd, d);
}

// "[C:]" or "[C:] (Network)" is a drive; "[NAME]" a directory.
std::string DirectoryEntryName(const std::string& entry) {
  // In "[C:] (Network)" the colon is at index 2, so the two characters from index 1 give "C:".
  if (entry.size() >= 3 && entry[2] == ':') return entry.substr(1, 2);
  std::string name = entry;
  // "[LETTERS]" loses its first bracket, then everything from the closing one on, leaving
  // "LETTERS"; "[..]" gives "..".
  if (!name.empty() && name.front() == '[') name.erase(0, 1);
  size_t close = name.find(']');
  if (close != std::string::npos) name.resize(close);
  return name;
}

void FollowDirectorySelection(tk::Dialog& d);

void DirectoryListCommand(tk::Dialog& d, tk::Param notification) {
  FileDialogState& s = g_state;
  switch (notification) {
    case tk::kEnterFocus:
      // In Save As, FileSpec is empty while the focus is in this list and takes FileName when the
      // focus leaves.
      if (s.SavingMode) s.FileSpec.clear();
      return;
    case tk::kLeaveFocus:
      if (s.SavingMode) s.FileSpec = s.FileName;
      return;
    case tk::kListSelection:
      FollowDirectorySelection(d);
      return;
    case tk::kListChoose:
      // The entry chosen counts as selected even when the selection never moved onto it.
      FollowDirectorySelection(d);
      // FollowDirectorySelection has just written the directory into the name field. Save As
      // blanks it again, and it stays blank because InitDialogLists does not write FileSpec there
      // in this mode.
      if (s.SavingMode) tk::set_control_text(d, ID_FILENAME, "");
      InitDialogLists(d);
      return;
    default:
      tk::set_control_text(d, ID_FILENAME, s.FileSpec);
      return;
  }
}

// The selected drive or directory, followed by the search specification, becomes what
// is listed next and shows in the name field.
void FollowDirectorySelection(tk::Dialog& d) {
  FileDialogState& s = g_state;
  int selected = tk::list_selection(d, ID_DRIVE);
  if (selected < 0) return;
  std::string entry = DirectoryEntryName(tk::list_entry(d, ID_DRIVE, selected));
  bool drive = entry.size() == 2 && entry[1] == ':';
  s.FileName = entry;
  // With "*.TXT" as SearchSpec, SUB becomes "SUB\*.TXT" but D: becomes "D:*.TXT", which means the
  // current directory of that drive. A SearchSpec that starts with a backslash brings its own
  // separator. FileName therefore cannot be empty when front() is read below.
  if (!drive && !(!s.SearchSpec.empty() && s.SearchSpec[0] == '\\')) s.FileName += '\\';
  s.FileName = Limit(s.FileName + s.SearchSpec, kBufferLimit);
  // A name with a drive, or one like "..\*.TXT", stands by itself; others get the shown path in
  // front.
  if ((s.FileName.size() >= 2 && s.FileName[1] == ':') || s.FileName.front() == '.')
    s.FileSpec = s.FileName;
  else
    s.FileSpec = Limit(tk::control_text(d, ID_PATH) + s.FileName, kBufferLimit);
  tk::set_control_text(d, ID_FILENAME, s.FileSpec);
}

}  // namespace

FileDialogState& FileDialogs() { return g_state; }
TransferDialogState& TransferDialog() { return g_transfer; }
void ResetFileDialogs() {
  g_state = FileDialogState{};
  g_transfer = TransferDialogState{};
}

bool CurrentDirectory(std::string& out) {
  std::string dir;
  if (dos::current_directory(0, dir) != dos::kOk) return false;
  // Drives count from 0, so 2 gives 'C'. The directory comes without a leading backslash, and a
  // root therefore yields "C:\".
  out = std::string(1, char('A' + dos::current_drive())) + ":\\" + dir;
  return true;
}

bool CurrentDirectoryOrEnd(std::string& out) {
  if (CurrentDirectory(out)) return true;
  ErrorMessage("Error finding current Directory.");
  EndSession(kExitNoCurrentDirectory);
  return false;
}

void ChangeToDirectory(const std::string& directory) {
  // Too short to hold a drive, an empty string included: nothing changes.
  if (directory.size() < 2) return;
  // The drive is set separately because DOS keeps a current directory for each drive, and changing
  // it does not select the drive.
  dos::set_current_drive(std::toupper(uint8_t(directory[0])) - 'A');
  dos::change_directory(directory);
}

// Lists twice: first by FileSpec, which enters the directory it names and shows the path, then the
// directories found there.
void InitDialogLists(tk::Dialog& d) {
  FileDialogState& s = g_state;
  if (!s.FileSpec.empty() && !s.SavingMode) tk::set_control_text(d, ID_FILENAME, s.FileSpec);
  bool listed;
  if (HasFileList(d)) {
    listed = tk::fill_directory_list(d, s.FileSpec, ID_FILES, ID_PATH, tk::ListKind::Files);
  } else {
    // Save As has no file list; listing its directories still moves into the directory
    // the search pattern names.
    std::string dir = DirectoryPart(s.FileSpec);
    listed = tk::fill_directory_list(d, dir + "*.*", ID_DRIVE, ID_PATH, tk::ListKind::Directories);
  }
  // On failure FileSpec keeps its path, and the second listing is left out.
  if (!listed) return;
  // The first listing has already entered that directory, so the file part is enough from here on.
  StripPath(s.FileSpec);
  tk::fill_directory_list(d, "*.*", ID_DRIVE, 0, tk::ListKind::Directories);
}

int16_t FileDialogProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2) {
  tk::Dialog* d = tk::dialog_of(wnd);
  if (!d) return tk::default_proc(wnd, msg, p1, p2);
  switch (msg) {
    case tk::Msg::Create: {
      int16_t r = tk::default_proc(wnd, msg, p1, p2);
      tk::set_text_limit(*d, ID_FILENAME, kNameLimit);
      return r;
    }
    case tk::Msg::InitDialog: {
      int16_t r = tk::default_proc(wnd, msg, p1, p2);
      InitDialogLists(*d);
      return r;
    }
    case tk::Msg::Command:
      // Runs before the dispatch: RememberedSpec gets SearchSpec as the previous command left it,
      // not as this one will set it.
      if (g_transfer.RequestInProgress) g_transfer.RememberedSpec = g_state.SearchSpec;
      switch (p1) {
        case ID_FILENAME: NameFieldCommand(wnd, *d, p2); return 1;
        case ID_FILES: FileListCommand(wnd, *d, p2); return 1;
        case ID_DRIVE: DirectoryListCommand(*d, p2); return 1;
        case ID_OK:
          if (p2 != tk::kPressed) break;
          OkCommand(wnd, *d);
          return 1;
        case ID_GO:
          if (p2 != tk::kPressed) break;
          GoCommand(wnd, *d);
          return 1;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return tk::default_proc(wnd, msg, p1, p2);
}

// A null spec selects saving mode and starts with empty buffers; otherwise the spec, cut to 80
// characters, seeds all three.
bool FileDialog(const std::string* spec, std::string& out, tk::Dialog& dialog) {
  FileDialogState& s = g_state;
  std::string saved;
  bool have_saved = CurrentDirectory(saved);
  if (spec) {
    s.FileSpec = Limit(*spec, kBufferLimit);
    s.SavingMode = false;
  } else {
    s.FileSpec.clear();
    s.SavingMode = true;
  }
  s.FileName = s.SearchSpec = s.FileSpec;

  bool accepted = tk::run_dialog(dialog, true, FileDialogProc);
  out.clear();
  if (accepted) {
    std::string now;
    // If the directory cannot be read now, the session end has been requested and the choice
    // counts as cancelled, with out left empty.
    if (!CurrentDirectoryOrEnd(now)) {
      accepted = false;
    } else {
      out = ComposeDialogOutput(saved, now, s.DialogResult, g_transfer.GoFlag);
    }
  }
  // Has to follow the composing, which needs the directory the user ended in. It also runs after a
  // cancel, since browsing may have moved already.
  if (have_saved) ChangeToDirectory(saved);
  return accepted;
}

bool OpenFileDialog(std::string_view spec, std::string& out) {
  g_state.TransferMode = 0;
  std::string s(spec);
  return FileDialog(&s, out, FileOpenDialog);
}

bool TransferFileDialog(std::string_view spec, std::string& out) {
  // Only zero or non-zero matters to the name field; OpenFileDialog sets it back to 0.
  ++g_state.TransferMode;
  std::string s(spec);
  return FileDialog(&s, out, FileOpenDialog);
}

bool SaveAsDialog(std::string& out) { return FileDialog(nullptr, out, SaveAsDialogBox); }

}  // namespace corvanda
