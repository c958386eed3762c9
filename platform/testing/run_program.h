// Runs a program as a user would, in a process of its own: arguments, environment,
// working directory and standard input in; exit status, standard output, standard error
// and the screen log out. The wait is bounded: a program that hangs is killed and the
// run says so, instead of the test hanging.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/snapshots.h"
#include "platform/testing/temp_drive.h"

namespace qtest {

struct Command {
  std::string program;                       // the executable's path
  std::vector<std::string> args;             // after the program name
  std::string cwd;                           // "" for the test's own
  // The environment beyond PATH=/usr/bin:/bin and HOME (a scratch directory); a
  // variable given here replaces those. Nothing else of the test's environment passes.
  std::map<std::string, std::string> env;
  std::string input;                         // standard input: this text, then its end
  std::string screen_log;                    // removed before, read back after; "" for none
  int timeout_ms = 30000;
  // Above 0: no file the program (or anything it starts) writes may grow past this many
  // bytes, as on a disk that is full; such writes fail (EFBIG) instead of raising SIGXFSZ.
  long max_file_size = 0;
};

struct Run : ScreenLog {
  int status = -1;         // exit status, 128 + the signal that ended it, -1 if it never ran
  bool timed_out = false;  // killed at the time limit (status -1, a note in `err`)
  std::string out, err;
  std::string log;         // the screen log's text
};

Run run_program(const Command& command);

// Runs `command` (its program, arguments, directory, environment and time limit) with
// a pseudo-terminal of its own as its controlling terminal and standard input, output
// and error, in a session of its own, as a user at a terminal would: each time the
// terminal shows the text of a step (after the previous step's), the step's keys are
// typed. `out` is everything the terminal showed; the run ends when nothing holds the
// terminal any more.
Run run_on_terminal(const Command& command,
                    const std::vector<std::pair<std::string, std::string>>& steps);

// A built program: `name` in the build's bin/ directory.
std::string built_program(const std::string& name);

// A program that needs no files: the built `program`, without arguments, on a headless
// machine of `sections` (written to `d`'s machine file, which errors name), its screen
// log with attributes read back.
Run run_headless(const TempDrive& d, const std::string& program, const std::string& sections);

}  // namespace qtest
