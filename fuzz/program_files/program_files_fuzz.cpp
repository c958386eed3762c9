// The settings inside the package's programs over arbitrary bytes: REZOZO.EXE (its
// back-pointer, the host block, the INT instruction) and the trailers of VERUDE.EXE and
// DEVOZU.EXE, loaded as at start and, when loading succeeds, saved at once without
// any change. Input: two bytes (little-endian) give the length of REZOZO.EXE, the rest
// is the trailer program. Save may change nothing in REZOZO.EXE but the INT operand
// (to the block's vector) and nothing in a trailer program but the serial settings at
// the start of its trailer (and a dialling string that has no end gets one).
#include <cstdint>
#include <string>

#include "fuzz/common/fuzz_machine.h"
#include "qdsetup/program_files.h"
#include "qdsetup/setup_state.h"

namespace {

const char* const kTarget = "program files";
constexpr size_t kTrailer = 150;

void check_trailer_program(const char* name, const std::string& before, const std::string& after,
                           bool dialler, const std::string& input) {
  if (after.size() != before.size()) fuzz::fault(kTarget, "a trailer program changed size", name);
  if (before.size() < kTrailer) {
    if (after != before) fuzz::fault(kTarget, "a program without a trailer changed", name);
    return;
  }
  const size_t at = before.size() - kTrailer;
  const bool signed_trailer = uint8_t(before[at]) == 0xE1 && uint8_t(before[at + 1]) == 0x10;
  std::string expected = before;
  if (signed_trailer) {
    expected.replace(at + 2, 20, after.substr(at + 2, 20));  // ports, vector, link, flow, divisor
    if (dialler && before.find('\0', at + 22) == std::string::npos) expected[before.size() - 1] = 0;
  }
  if (after != expected) fuzz::fault(kTarget, "a trailer program changed beyond its settings",
                                     std::string(name) + " for " + fuzz::shown(input));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::fault;
  const std::string input(reinterpret_cast<const char*>(data), size);
  size_t host_size = size >= 2 ? (data[0] | data[1] << 8) : 0;
  const std::string rest = size >= 2 ? input.substr(2) : std::string();
  if (host_size > rest.size()) host_size = rest.size();
  const std::string host = rest.substr(0, host_size), trailer_program = rest.substr(host_size);

  // Every notice waits for Esc; there are at most eight.
  fuzz::boot_machine(pc::ProgramKind::Screen, "Esc Esc Esc Esc Esc Esc Esc Esc Esc Esc", "QDSETUP.EXE");
  const qtest::TempDrive& d = fuzz::scratch_drive();
  d.write("REZOZO.EXE", host);
  d.write("VERUDE.EXE", trailer_program);
  d.write("DEVOZU.EXE", trailer_program);
  qdsetup::reset_state();
  try {
    if (!qdsetup::load_host_settings()) {
      if (d.read("REZOZO.EXE") != host) fault(kTarget, "a refused REZOZO.EXE changed", fuzz::shown(input));
      return 0;
    }
    qdsetup::save_all_settings();
  } catch (const pc::RunEnded& e) {
    fault(kTarget, "the run ended", e.message + " for " + fuzz::shown(input));
  }
  const qdsetup::SetupState& st = qdsetup::state();
  std::string expected = host;
  expected[st.operand_position] = char(st.host.int_vector);
  if (d.read("REZOZO.EXE") != expected)
    fault(kTarget, "REZOZO.EXE changed beyond its INT operand", fuzz::shown(input));
  check_trailer_program("VERUDE.EXE", trailer_program, d.read("VERUDE.EXE"), true, input);
  check_trailer_program("DEVOZU.EXE", trailer_program, d.read("DEVOZU.EXE"), false, input);
  return 0;
}
