// Transfer requests: Send, Get, Copy, Erase and Move collect their file names in the
// "Select File" dialog, write them into the transfer file and hand it to the transfer
// program (CarryOutRequest).
#pragma once
#include <string>
#include <string_view>

#include "platform/toolkit/window.h"

namespace corvanda {

struct TransferRequestState {
  std::string GatherParameters;  // the transfer program's parameters, rebuilt by every request
  // The same as the command tail handed to DOS: a blank first, and each parameter that
  // holds a blank in quotes, so that it reaches the program whole.
  std::string CommandTail;
  void Add(const std::string& parameter);
};
TransferRequestState& TransferRequests();
void ResetTransferRequests();

// The highest number of a numbered transfer file (TRANS999.TEL).
inline constexpr int kLastTransferNumber = 999;
// A DOS command tail holds at most this many characters.
inline constexpr size_t kCommandTailLimit = 126;

// Resident mode: the first transfer file name whose file does not exist, trying the
// one used last first, then TRANS1.TEL and up. False when all are taken.
bool TakeFreeTransferFileName();

// For ID_SENDFILE, ID_GETFILE, ID_FILE_COPY, ID_ERASE and ID_MOVE; `window` is the
// application window.
void TransferRequest(tk::Window window, uint16_t command);

// A small box under `title` holding the name part of `text` ("Blank" for none), placed
// by its title; it belongs to the application window. The caller closes it.
tk::Window ShowNameBox(const char* title, std::string_view text);

// Two beeps and "Unable to find  " with the name part; the name is emptied.
void ReportMissingFile(std::string& name);

}  // namespace corvanda
