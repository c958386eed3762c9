/*
 * Turns the bytes of a transfer file into a request kind and its names. text_lines cuts the bytes
 * into lines, and parse_transfer_list looks the first one up in kHeaders and puts the others
 * through name_problem unless the request is a receive. Parsing ends at the first problem, which
 * fail records with its line, counted from 1; the caller's list is assigned only on success.
 */
#include "tools/zezuda/transfer_list.h"

#include <cctype>

#include "platform/base/strings.h"

namespace zezuda {

namespace {

struct Header {
  const char* text;
  RequestKind kind;
};
constexpr Header kHeaders[] = {
    {"[SEND]", RequestKind::Send},   {"[RECEIVE]", RequestKind::Receive},
    {"[COPY]", RequestKind::Copy},   {"[ERASE]", RequestKind::Erase},
    {"[MOVE]", RequestKind::Move},
};

// Control characters shown as \xNN, and long lines cut, so a message stays one line.
std::string shown(std::string_view s) {
  constexpr size_t kLimit = 80;
  std::string out;
  // The limit applies to the input, so escapes can make the result longer than 80 characters. Byte
  // 01h becomes \x01, one hex digit from each half.
  for (unsigned char c : s.substr(0, kLimit)) {
    if (c < 0x20 || c == 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else {
      out += char(c);
    }
  }
  if (s.size() > kLimit) out += "...";
  return out;
}

bool fail(ParseError& error, size_t line, std::string what) {
  error.line = int(line);
  error.what = std::move(what);
  return false;
}

// "X:\..." with a letter for the drive, and no control character anywhere.
std::string name_problem(const std::string& name) {
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return "control character in a name: " + shown(name);
  bool full = name.size() >= 3 && std::isalpha(uint8_t(name[0])) && name[1] == ':' &&
              name[2] == '\\';
  if (!full) return "not a full DOS path: " + shown(name);
  return "";
}

}  // namespace

const char* header_of(RequestKind kind) {
  for (const Header& h : kHeaders)
    if (h.kind == kind) return h.text;
  return "";
}

std::vector<std::string> text_lines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    size_t lf = bytes.find('\n');
    std::string_view line = bytes.substr(0, lf);
    // A CR is dropped just before an LF. One that ends an unterminated last line stays, and
    // name_problem then rejects it as a control character.
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    // An LF at the very end adds no empty line, but a second one does, and the parser refuses that
    // line as a name.
    if (lf == std::string_view::npos) break;
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

bool parse_transfer_list(std::string_view bytes, TransferList& out, ParseError& error) {
  std::vector<std::string> lines = text_lines(bytes);
  if (lines.empty()) return fail(error, 1, "the file is empty");
  const Header* header = nullptr;
  for (const Header& h : kHeaders)
    if (base::iequal(lines[0], h.text)) header = &h;
  if (!header) return fail(error, 1, "not a transfer request: " + shown(lines[0]));

  TransferList list;
  list.kind = header->kind;
  if (list.kind == RequestKind::Receive) {
    if (lines.size() < 2 || !base::iequal(lines[1], "FILE(s)"))
      return fail(error, 2, "FILE(s) expected after [RECEIVE]");
    if (lines.size() > 2) return fail(error, 3, "nothing may follow FILE(s)");
  } else {
    if (lines.size() < 2) return fail(error, 2, "no file names");
    for (size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].empty()) return fail(error, i + 1, "empty line where a name belongs");
      std::string problem = name_problem(lines[i]);
      if (!problem.empty()) return fail(error, i + 1, problem);
      list.names.push_back(lines[i]);
    }
  }
  out = std::move(list);
  return true;
}

}  // namespace zezuda
