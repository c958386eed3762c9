// The one active machine of a process: built from a machine file, reachable through
// the free functions of each service. Tests build one in-process and reset it.
#pragma once
#include <string>
#include <string_view>

#include "platform/pc/machine_config.h"
#include "platform/screen/display.h"

namespace pc {

// Console programs write lines to standard output and never take over the terminal;
// screen programs show the PC screen on the terminal (or the screen log).
enum class ProgramKind { Console, Screen };

// Builds the machine: clock, BIOS data area, video, keyboard source (key script or
// terminal), devices, display. Replaces any machine built before.
void boot(const MachineConfig& config, ProgramKind kind);
const MachineConfig& config();
screen::Display& display();
// Whether key presses come from a key script (headless keyboard) or the terminal.
bool keyboard_is_script();

// Ends the process: `message` (if any) on standard error, the display's last snapshot
// and `=== exit N`, the terminal restored, then exit with `status`.
[[noreturn]] void end_run(int status, std::string_view message = {});

// Drops the machine (tests: each starts clean).
void reset();

}  // namespace pc
