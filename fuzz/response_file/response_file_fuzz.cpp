// The runner's per-file loop over an arbitrary response file and script: the file
// lines and headers, the exchange of the dummy value through WORK.SCR, a real (and
// trivial) program run for each file line, the restore after it. Input: the response
// file, a NUL, the script, a NUL, the dummy value (default myletter); a first byte 01
// turns CHDI on. The script must come back exactly as it was; what the program was
// given holds no line with leading blanks or tabs; the only fatal error is a
// rewritten line too long for a text.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/common/fuzz_machine.h"
#include "wizard/wizard.h"

namespace {

const char* const kTarget = "response file";
// Each file line runs a program: inputs with more lines are left to shorter ones.
constexpr size_t kMostLines = 8;

std::string part(const std::string& input, size_t& from) {
  if (from > input.size()) return {};
  size_t end = std::min(input.find('\0', from), input.size());
  std::string out = input.substr(from, end - from);
  from = end + 1;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::fault;
  static bool booted = [] {
    fuzz::boot_machine(pc::ProgramKind::Console, "", "WIZARD.EXE");
    std::filesystem::create_symlink("/bin/true", fuzz::scratch_drive().host("TRUE.EXE"));
    return true;
  }();
  (void)booted;
  std::string input(reinterpret_cast<const char*>(data), size);
  const bool change_dir = !input.empty() && input[0] == '\x01';
  if (change_dir) input.erase(0, 1);
  size_t from = 0;
  const std::string response = part(input, from), script = part(input, from);
  std::string dummy = part(input, from);
  if (dummy.empty()) dummy = "myletter";
  if (dummy.size() > 40 || response.size() > 4 * runtime::kMaxText ||
      size_t(std::count(response.begin(), response.end(), '\r')) > kMostLines)
    return 0;

  const qtest::TempDrive& d = fuzz::scratch_drive();
  std::filesystem::remove(d.host("WORK.SCR"));
  d.write("RESP.TXT", response);
  d.write("LOGIN.SCR", script);
  d.write("LOGIN.BAK", script);
  dos::change_directory("C:\\");
  wizard::reset_state();
  wizard::RunnerState& s = wizard::g_state;
  s.run_command = "C:\\TRUE.EXE LOGIN.SCR";
  s.script_file = "C:\\LOGIN.SCR";
  s.backup_file = "C:\\LOGIN.BAK";
  s.mark_file = "C:\\LOGIN.MRK";
  s.start_dir = "C:\\";
  s.dummy_value = dummy;
  s.change_dir = change_dir;
  s.quit_number = wizard::kDefaultQuitNumber;

  int result = 0;
  try {
    result = wizard::ProcessResponseFile("C:\\RESP.TXT");
  } catch (const pc::RunEnded& e) {
    if (e.status != runtime::kFatalExit) fault(kTarget, "the run ended", e.message);
    result = -1;
  }
  wizard::restore_script();
  dos::change_directory("C:\\");

  if (result != -1 && result != 0 && result != wizard::kResponseReadFailed &&
      result != wizard::kResponseEmpty)
    fault(kTarget, "result", std::to_string(result) + " for " + fuzz::shown(input));
  if (d.read("LOGIN.SCR") != script) fault(kTarget, "the script did not come back", fuzz::shown(input));
  if (!change_dir && d.exists("WORK.SCR")) {
    const std::string work = d.read("WORK.SCR");
    for (size_t at = 0; at < work.size();) {
      size_t end = work.find("\r\n", at);
      if (end == std::string::npos) fault(kTarget, "WORK.SCR has a line without CR LF", fuzz::shown(work));
      const std::string line = work.substr(at, end - at);
      if (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
        fault(kTarget, "a line of WORK.SCR starts with a blank", fuzz::shown(input));
      if (line.find_first_of("\r\n") != std::string::npos)
        fault(kTarget, "a line of WORK.SCR holds a CR or LF", fuzz::shown(input));
      at = end + 2;
    }
  }
  for (const auto& e : std::filesystem::directory_iterator(d.root))
    if (e.path().filename().string().rfind(".~", 0) == 0)
      fault(kTarget, "a half-made copy stays", e.path().string());
  return 0;
}
