/*
 * Holds one shared record of the transfer file's directory, name and full path, and rebuilds the
 * path whenever directory or name is set here.
 */
#include "corvanda/remote/transfer_file.h"

namespace corvanda {

namespace {
TransferFileState g_transfer;
}

TransferFileState& TransferFiles() { return g_transfer; }
void ResetTransferFiles() { g_transfer = TransferFileState{}; }

std::string DirectoryPart(std::string_view path) {
  size_t end = path.find_last_of("\\:");
  if (end == std::string_view::npos) return {};
  return std::string(path.substr(0, end + 1));
}

void SetTransferFileName(int number) {
  // With home "C:\TEL\", 3 gives "C:\TEL\TRANS3.TEL"; a later 0 keeps TRANS3.TEL.
  if (number > 0) g_transfer.TransferFileName = "TRANS" + std::to_string(number) + ".TEL";
  g_transfer.TransferFilePath = g_transfer.HomeDirectory + g_transfer.TransferFileName;
}

void SetHomeDirectory(std::string_view program_path) {
  g_transfer.HomeDirectory = DirectoryPart(program_path);
  // The path is a stored copy, so it must be rebuilt after the directory changes.
  SetTransferFileName(0);
}

}  // namespace corvanda
