// The one active machine of a process: built from a machine file, reachable through
// the free functions of each service. Tests build one in-process and reset it.
#pragma once
#include <string>
#include <string_view>

#include "platform/pc/machine_config.h"
#include "platform/screen/display.h"

namespace pc {

// Console programs write lines to standard output and never take over the terminal;
// screen programs show the PC screen on the terminal (or the screen log). A report is
// a screen program whose last screen stays readable in the terminal after it ends
// (portinfo, qdsetup).
enum class ProgramKind { Console, Screen, Report };

// Builds the machine: clock, BIOS data area, video, keyboard source (key script or
// terminal), devices, display. Replaces any machine built before.
void boot(const MachineConfig& config, ProgramKind kind);
const MachineConfig& config();
screen::Display& display();
// Whether the PC screen is shown on the terminal (rather than a log, or nowhere), so
// that what the program writes to standard output belongs on that screen.
bool display_is_terminal();
// Whether key presses come from a key script (headless keyboard) or the terminal.
bool keyboard_is_script();

// A child program takes over the terminal: the keyboard's terminal modes and the
// display are undone (the input first) until resume_terminal() (the display first,
// which redraws the screen). Without a terminal these do nothing.
void suspend_terminal();
void resume_terminal();

// The machine at an idle DOS prompt after the program went resident (headless runs):
// the input goes on through the INT 09h chain to the resident hooks, the timer ticks,
// INT 28h (DOS idle) is called between keyboard polls, and keys that reach the BIOS
// buffer are read and dropped. When the input has ended the run ends with `status`.
[[noreturn]] void run_idle_prompt(int status);

// Ends the process: `message` (if any) on standard error, the display's last snapshot
// and `=== exit N`, the terminal restored, then exit with `status`.
[[noreturn]] void end_run(int status, std::string_view message = {});

// Drops the machine (tests: each starts clean).
void reset();

}  // namespace pc
