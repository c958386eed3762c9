// The file selection dialog: the editor's Open and Save As and the transfer requests
// choose files and directories with it. Beside OK it has GO, which ends a selection
// and can yield a whole directory; the name it produces follows where the user went.
#pragma once
#include <string>
#include <string_view>

#include "platform/toolkit/dialog.h"

namespace corvanda {

// One set of buffers for every use (one file dialog is open at a time).
struct FileDialogState {
  std::string SearchSpec;    // the file part that directory changes keep
  std::string FileSpec;      // what is edited and listed
  std::string FileName;      // built from the name field or a list
  std::string DialogResult;  // produced by OK or GO
  int TransferMode = 0;      // non-zero while a transfer request chooses names
  bool SavingMode = false;   // opened without a specification (Save As)
};
FileDialogState& FileDialogs();

// Shared with the transfer requests.
struct TransferDialogState {
  bool GoFlag = false;
  std::string RememberedSpec = "*.*";
  bool RequestInProgress = false;
};
TransferDialogState& TransferDialog();

void ResetFileDialogs();

bool OpenFileDialog(std::string_view spec, std::string& out);
bool TransferFileDialog(std::string_view spec, std::string& out);
bool SaveAsDialog(std::string& out);
// True when left with OK or GO (out gets the composed name), false when cancelled
// (out empty). The current drive and directory are as before on every way out.
bool FileDialog(const std::string* spec, std::string& out, tk::Dialog& dialog);

int16_t FileDialogProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2);
void InitDialogLists(tk::Dialog& dialog);

// The current drive and directory as "C:\DATA" ("C:\" for a root); false when it
// cannot be read.
bool CurrentDirectory(std::string& out);
// The same; when it cannot be read, the error box is shown and the session ends with
// kExitNoCurrentDirectory, as closing ends it: a changed document is asked about first.
bool CurrentDirectoryOrEnd(std::string& out);
// Back to a drive and directory that CurrentDirectory gave.
void ChangeToDirectory(const std::string& directory);

}  // namespace corvanda
