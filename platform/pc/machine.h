// The one active machine of a process: built from a machine file, reachable through
// the free functions of each service. Tests build one in-process and reset it.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/pc/machine_config.h"
#include "platform/screen/display.h"
#include "platform/screen/input_source.h"

namespace pc {

// Console programs write lines to standard output and never take over the terminal;
// screen programs show the PC screen on the terminal (or the screen log). A report is
// a screen program whose last screen stays readable in the terminal after it ends
// (portinfo, qdsetup).
enum class ProgramKind { Console, Screen, Report };

// What the machine shows its screen on and takes its keys from, given at boot.
struct MachineIo {
  std::unique_ptr<screen::Display> display;    // nullptr: shown nowhere
  bool display_is_terminal = false;           // the display is the terminal
  std::unique_ptr<screen::InputSource> input;  // nullptr: no keyboard
  // Where the text screen's cells live (the session host's shared video buffer, room
  // for 80 × 50); empty: the machine's own memory.
  std::span<screen::Cell> screen_storage;
  // Why an interactive screen program has nobody to work with (no terminal for its
  // screen or its keys, and neither a key script nor a screen log); "" when it has.
  std::string no_terminal;
};
// The display and input the machine file and the process's terminal give: the
// terminal where standard output (input) is one and the file allows it, else the
// screen log and the key script, else nothing. A log that cannot be made or a bad key
// script ends the run with status 2.
MachineIo io_from_environment(const MachineConfig& config, ProgramKind kind);

// Builds the machine: clock, BIOS data area, video, devices, with the display and the
// keyboard given. Replaces any machine built before.
void boot(const MachineConfig& config, ProgramKind kind, MachineIo io);
// The same with io_from_environment().
void boot(const MachineConfig& config, ProgramKind kind);
const MachineConfig& config();
screen::Display& display();
// Whether the PC screen is shown on the terminal (rather than a log, or nowhere), so
// that what the program writes to standard output belongs on that screen.
bool display_is_terminal();
// Whether key presses come from a key script (headless keyboard) or the terminal.
bool keyboard_is_script();
// Whether key presses come from the terminal the program runs in.
bool keyboard_is_terminal();
// MachineIo::no_terminal of the boot: "" when the screen program can be used.
const std::string& no_terminal();
// Why the BIOS COM table is not known (ports = direct, no [bios] line, and the PC's own
// table could not be read; the table is then all zero); "" when it is known.
const std::string& com_table_problem();

// The one owner of the terminal: while a lease lives, the terminal is handed over (a
// DOS shell, a started program, a pop-up's host or a hosted run): the keyboard's
// terminal modes are undone first, then the display leaves its screen. When the last
// lease ends the display comes back first (the whole screen redrawn), then the
// keyboard's modes, as they were before. Leases nest: only the outermost hands over.
// Without a terminal they do nothing.
class TerminalLease {
 public:
  TerminalLease();
  ~TerminalLease();
  TerminalLease(const TerminalLease&) = delete;
  TerminalLease& operator=(const TerminalLease&) = delete;
};
// Whether a lease lives, so the terminal is the child's and not the PC screen's.
bool terminal_leased();

// The machine at an idle DOS prompt after the program went resident (headless runs):
// the input goes on through the INT 09h chain to the resident hooks, the timer ticks,
// INT 28h (DOS idle) is called between keyboard polls, and keys that reach the BIOS
// buffer are read and dropped. When the input has ended the run ends with `status`.
[[noreturn]] void run_idle_prompt(int status);

// The end of a run, travelling from wherever it was decided (INT 21h 4Ch, the key
// script's end, a device that cannot be opened, a run time error, a bad file at boot)
// up to run_machine(), or to a pop-up's service, which may go on instead. Not a
// std::exception, so that no handler for those takes it by mistake.
struct RunEnded {
  int status;
  std::string message;
};

// Ends the run with `status` (only its low byte counts, as DOS keeps only AL) and
// `message` (if any) for standard error: throws RunEnded.
[[noreturn]] void end_run(int status, std::string_view message = {});

// Runs `body` (the program, from boot on) until its run ends, then finishes it: the
// display's last snapshot and `=== exit N`, the terminal restored, the message on
// standard error. Returns the status for the process to exit with; a body that
// returns ends with status 0.
int run_machine(const std::function<void()>& body);

// Drops the machine (tests: each starts clean).
void reset();

}  // namespace pc
