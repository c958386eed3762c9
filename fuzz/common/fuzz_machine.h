// A machine for a fuzz target that runs program code in-process: drive C: on a
// temporary directory made once per process (the current drive, at its root), a
// virtual clock so that timed waits take no time, no display, and a keyboard that
// types the keys of a key script. Booted afresh for each input, so that every input
// meets the same keys.
#pragma once
#include <string>
#include <vector>

#include "fuzz/common/fault.h"
#include "platform/dos/program.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_config.h"
#include "platform/screen/input_source.h"
#include "platform/screen/key_script.h"
#include "platform/testing/temp_drive.h"

namespace fuzz {

inline const qtest::TempDrive& scratch_drive() {
  static qtest::TempDrive d("quendal-fuzz");
  return d;
}

// Boots the machine of `kind` over scratch_drive() with `keys` on the keyboard, and the
// DOS state with `program` (a name in the drive's root) as the running program's file.
inline void boot_machine(pc::ProgramKind kind, const std::string& keys, const std::string& program) {
  const qtest::TempDrive& d = scratch_drive();
  pc::MachineConfig config = pc::default_machine();
  config.clock = pc::ClockKind::Virtual;
  config.display = pc::DisplayKind::Headless;
  config.drives = {{'C', d.root}};
  config.current_drive = 'C';
  std::vector<screen::ScriptStep> steps;
  std::string error;
  if (!screen::parse_key_script(keys, "keys", steps, error)) fault("fuzz machine", "keys", error);
  pc::MachineIo io;
  io.input = screen::make_script_source(std::move(steps));
  pc::boot(config, kind, std::move(io));
  dos::boot_for_test(d.root + "/" + program);
}

}  // namespace fuzz
