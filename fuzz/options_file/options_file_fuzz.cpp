// The options file over arbitrary bytes, read as at a menu session's start. A file of
// another stamp is deleted and the defaults stay; a file with the stamp gives only
// values the menu can work with; what is then saved reads back as the same record.
#include <cstdint>
#include <cstring>
#include <string>

#include "corvanda/shell/options.h"
#include "fuzz/common/fuzz_machine.h"

namespace {

const char* const kTarget = "options file";
constexpr const char* kProgram = "C:\\CORVANDA.EXE";

std::string encoded(const corvanda::OptionsRecord& record) {
  corvanda::OptionsBytes b = corvanda::EncodeOptions(record);
  return std::string(b.begin(), b.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz::fault;
  static bool booted = [] {
    fuzz::boot_machine(pc::ProgramKind::Screen, "", "CORVANDA.EXE");
    return true;
  }();
  (void)booted;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const qtest::TempDrive& d = fuzz::scratch_drive();
  d.write("Corvanda.cfg", bytes);
  corvanda::ResetOptions();
  if (!corvanda::LoadOptions(kProgram)) fault(kTarget, "an existing file was not read", fuzz::shown(bytes));
  const corvanda::OptionsRecord& o = corvanda::Options().record;
  const bool stamped = size >= corvanda::kVersionStampSize &&
                       std::memcmp(data, corvanda::kVersionStamp, corvanda::kVersionStampSize) == 0;
  if (!stamped) {
    if (d.exists("Corvanda.cfg")) fault(kTarget, "a file of another stamp stays", fuzz::shown(bytes));
    if (encoded(o) != encoded(corvanda::OptionsRecord()))
      fault(kTarget, "a file of another stamp changed the defaults", fuzz::shown(bytes));
    return 0;
  }
  if (std::memcmp(o.version_stamp.data(), corvanda::kVersionStamp, corvanda::kVersionStampSize) != 0)
    fault(kTarget, "the stamp", fuzz::shown(bytes));
  if (o.tab_width != 2 && o.tab_width != 4 && o.tab_width != 6 && o.tab_width != 8)
    fault(kTarget, "tab width", std::to_string(o.tab_width));
  if (o.screen_lines != 25 && o.screen_lines != 43 && o.screen_lines != 50)
    fault(kTarget, "screen lines", std::to_string(o.screen_lines));
  if (o.colour_scheme > corvanda::kSchemeReverse) fault(kTarget, "colour scheme", std::to_string(o.colour_scheme));
  if (o.printer_port.back() != 0) fault(kTarget, "the printer port has no end", fuzz::shown(bytes));

  // Saved and read again: the same record, in a file of exactly its size.
  const std::string before = encoded(o);
  corvanda::SaveOptions(kProgram);
  if (d.read("Corvanda.cfg") != before) fault(kTarget, "the saved file", fuzz::shown(bytes));
  corvanda::ResetOptions();
  corvanda::LoadOptions(kProgram);
  if (encoded(corvanda::Options().record) != before) fault(kTarget, "saved options read back otherwise", fuzz::shown(bytes));
  return 0;
}
