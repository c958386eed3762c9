// Text-mode line reading over arbitrary file contents on a DOS drive. The lines read
// must be exactly the file's: split at LF, a CR before each LF dropped, nothing after
// the first Ctrl-Z, a last line without LF still a line; then end of file, which stays.
// Files longer than the reader's buffer check lines (and CR LF) across its refills.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/common/fault.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine_config.h"
#include "platform/testing/temp_drive.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "text file reading: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The lines as the rule above gives them.
std::vector<std::string> expected_lines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1A'));
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    size_t lf = bytes.find('\n');
    if (lf == std::string_view::npos) {
      lines.emplace_back(bytes);
      break;
    }
    std::string_view line = bytes.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    bytes.remove_prefix(lf + 1);
  }
  return lines;
}

// A drive C: for the process, made once and removed at exit.
const qtest::TempDrive& drive() {
  static qtest::TempDrive d("quendal-fuzz-text");
  static bool ready = [] {
    pc::MachineConfig config = pc::default_machine();
    config.drives = {{'C', d.root}};
    config.current_drive = 'C';
    dos::init(config, "");
    return true;
  }();
  (void)ready;
  return d;
}

using fuzz::shown;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  drive().write("IN.TXT", bytes);
  const std::vector<std::string> expected = expected_lines(bytes);

  dos::TextFile file;
  if (dos::Error e = dos::TextFile::open("C:\\IN.TXT", dos::Access::Read, file))
    fault("cannot open", std::to_string(e));
  std::vector<std::string> got;
  for (;;) {
    std::string line;
    bool end = false;
    if (dos::Error e = file.read_line(line, end)) fault("read failed", std::to_string(e));
    if (end) {
      if (!line.empty()) fault("text with the end of file", shown(line));
      break;
    }
    got.push_back(line);
    if (got.size() > expected.size()) fault("more lines than the file has", shown(line));
  }
  for (size_t i = 0; i < expected.size(); ++i) {
    if (i >= got.size()) fault("a line missing", shown(expected[i]));
    if (got[i] != expected[i])
      fault("a line read wrong", std::to_string(i + 1) + ": " + shown(got[i]) + " for " + shown(expected[i]));
  }
  std::string line;
  bool end = false;
  if (file.read_line(line, end) != dos::kOk || !end) fault("end of file did not stay", shown(line));
  if (file.close() != dos::kOk) fault("close failed", "");
  return 0;
}
