// The modem setting file of qdsetup's command line over arbitrary bytes. A file taken
// gives a string that fits the host block's 70 bytes with its terminator, holds no NUL
// (which would cut it) and ends in a CR; a file refused says so in a notice and
// leaves the setup without a modem setting file.
#include <cstdint>
#include <string>

#include "fuzz/common/fuzz_machine.h"
#include "qdsetup/setup.h"
#include "qdsetup/setup_state.h"

namespace {
const char* const kTarget = "modem setting file";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::fault;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  // A refusal waits for Esc.
  fuzz::boot_machine(pc::ProgramKind::Screen, "Esc", "QDSETUP.EXE");
  fuzz::scratch_drive().write("MODEM.TXT", bytes);
  qdsetup::reset_state();
  bool taken = false;
  try {
    taken = qdsetup::read_modem_setting_file("MODEM.TXT");
  } catch (const pc::RunEnded& e) {
    fault(kTarget, "the run ended", e.message + " for " + fuzz::shown(bytes));
  }
  const qdsetup::SetupState& st = qdsetup::state();
  if (taken != st.modem_file_in_use) fault(kTarget, "taken, but not in use", fuzz::shown(bytes));
  if (!taken) return 0;
  const std::string& init = st.modem_file_init;
  if (init.size() + 1 > 70) fault(kTarget, "does not fit the host block", fuzz::shown(bytes));
  if (init.empty() || init.back() != '\r') fault(kTarget, "not ended by a CR", fuzz::shown(init));
  if (init.find('\0') != std::string::npos) fault(kTarget, "holds a NUL", fuzz::shown(bytes));
  return 0;
}
