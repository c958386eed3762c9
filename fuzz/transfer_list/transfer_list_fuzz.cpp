// The transfer stand-in's reading of a transfer file, over arbitrary bytes. A file it
// takes must hold what it says (a known request, full DOS paths without control
// characters, nothing for [RECEIVE]) and read back the same when written out again; a
// file it refuses must name a line of the file (or the one after its last) and say
// what is wrong in one printable line.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tools/zezuda/transfer_list.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "transfer file reading: %s: %s\n", what, detail.c_str());
  std::abort();
}

bool printable_line(const std::string& s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

void check_list(const zezuda::TransferList& list) {
  bool receive = list.kind == zezuda::RequestKind::Receive;
  if (receive != list.names.empty()) fault("names do not fit the request", zezuda::header_of(list.kind));
  for (const std::string& name : list.names) {
    if (name.size() < 3 || name[1] != ':' || name[2] != '\\') fault("a name that is no full path", name);
    if (!printable_line(name)) fault("a control character in a name", name);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zezuda::TransferList list;
  zezuda::ParseError error;
  if (zezuda::parse_transfer_list(bytes, list, error)) {
    check_list(list);
    std::string again = std::string(zezuda::header_of(list.kind)) + "\r\n";
    if (list.kind == zezuda::RequestKind::Receive) again += "FILE(s)\r\n";
    for (const std::string& name : list.names) again += name + "\r\n";
    zezuda::TransferList back;
    if (!zezuda::parse_transfer_list(again, back, error)) fault("written out, it is refused", error.what);
    if (back.kind != list.kind || back.names != list.names) fault("written out, it reads otherwise", again);
    return 0;
  }
  int lines = int(zezuda::text_lines(bytes).size());
  if (error.line < 1 || error.line > lines + 1)
    fault("the error names no line of the file", std::to_string(error.line));
  if (error.what.empty() || !printable_line(error.what)) fault("the message is no printable line", error.what);
  return 0;
}
