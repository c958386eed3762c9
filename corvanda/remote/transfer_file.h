// Where the transfer file lives: the home directory (the program's own directory) and
// the current transfer file name. The requests that write it hand over to their own
// module (TransferRequest).
#pragma once
#include <string>
#include <string_view>

namespace corvanda {

struct TransferFileState {
  std::string HomeDirectory;                      // ends in a backslash, or empty
  std::string TransferFileName = "TRANSFER.TEL";
  std::string TransferFilePath = "TRANSFER.TEL";
};
TransferFileState& TransferFiles();
void ResetTransferFiles();

// Drive and directory part of a path, up to and including its last backslash (or its
// drive colon when it has no backslash); empty when it has neither.
std::string DirectoryPart(std::string_view path);

// 0 keeps the name; 1 and up make it TRANS<n>.TEL. Either way the path is rebuilt.
void SetTransferFileName(int number);

// Start-up: the home directory from the program path, then the transfer file path.
void SetHomeDirectory(std::string_view program_path);

}  // namespace corvanda
