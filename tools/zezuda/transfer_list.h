// The transfer file as the transfer program reads it: a DOS text file whose first line
// names the request ([SEND], [RECEIVE], [COPY], [ERASE], [MOVE]) and whose other lines
// are full DOS paths or patterns, one per line; a [RECEIVE] file holds "FILE(s)" only.
// Parsing is apart from reading, so tests and the fuzz target give it plain bytes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace zezuda {

enum class RequestKind { Send, Receive, Copy, Erase, Move };

struct TransferList {
  RequestKind kind = RequestKind::Send;
  std::vector<std::string> names;  // each "X:\..." (none for Receive)
};

struct ParseError {
  int line = 0;      // from 1
  std::string what;  // what is wrong there
};

// The lines of a DOS text file: split at LF, a CR before LF dropped, nothing after a
// Ctrl-Z; a last line without LF still counts.
std::vector<std::string> text_lines(std::string_view bytes);

// False with `error` when the bytes are no transfer file.
bool parse_transfer_list(std::string_view bytes, TransferList& out, ParseError& error);

const char* header_of(RequestKind kind);

}  // namespace zezuda
