// The runner's setup file over arbitrary bytes, read from ZEDI.INI as at start-up.
// Every outcome is one of the setup file's results, a success names both the program
// and the script, and nothing in a setup file is a fatal error.
#include <cstdint>
#include <string>

#include "fuzz/common/fuzz_machine.h"
#include "wizard/wizard.h"

namespace {
const char* const kTarget = "setup file";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::fault;
  static bool booted = [] {
    fuzz::boot_machine(pc::ProgramKind::Console, "", "WIZARD.EXE");
    return true;
  }();
  (void)booted;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::scratch_drive().write("ZEDI.INI", bytes);
  wizard::reset_state();
  int result = -1;
  try {
    result = wizard::ReadSetupFile("");
  } catch (const pc::RunEnded& e) {
    fault(kTarget, "the run ended", e.message + " for " + fuzz::shown(bytes));
  }
  const wizard::RunnerState& s = wizard::g_state;
  const bool has_run = !runtime::trim(s.run_command).empty();
  const bool has_file = !runtime::trim(s.script_file).empty();
  switch (result) {
    case 0:
      if (!has_run || !has_file) fault(kTarget, "a success without RUN or FILE", fuzz::shown(bytes));
      break;
    case 1:
      if (has_run || !has_file) fault(kTarget, "result 1", fuzz::shown(bytes));
      break;
    case 2:
      if (has_file) fault(kTarget, "result 2 with a FILE", fuzz::shown(bytes));
      break;
    case 8:
      break;
    default:
      fault(kTarget, "result", std::to_string(result) + " for " + fuzz::shown(bytes));
  }
  return 0;
}
