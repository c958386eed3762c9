// Drives the real wizard binary on a private drive C: with a virtual clock, headless,
// and a stand-in program that records what it saw.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"

namespace wizard_test {

using Result = qtest::Run;

class Drive : public qtest::TempDrive {
 public:
  Drive();
  // The recording stand-in, made executable, at `rel` (e.g. "WORK/COMM.EXE").
  void install_stand_in(const std::string& rel) const;
  // What the stand-in recorded, run by run.
  std::vector<std::string> runs() const;
  // A copy of the runner at `rel` (e.g. "QD/WIZARD"), which run() then starts, so that
  // the runner's own directory lies on the drive.
  void install_runner(const std::string& rel);

  // Runs wizard in `cwd` (relative to C:) with the arguments; `env` adds variables
  // (PATH, TEMP, ...); `keys` is a key script's text.
  Result run(const std::vector<std::string>& args, const std::string& cwd = "WORK",
             const std::map<std::string, std::string>& env = {},
             const std::string& keys = {}) const;

  // Runs `command` (a program and its arguments) in `cwd` on a terminal of its own (its
  // controlling terminal, standard input and output), in a session of its own, with
  // wizard's environment and the prompt "PROMPT> ": once the terminal shows the text of
  // a step, its keys are typed. `out` is what the terminal showed.
  Result run_on_terminal(const std::vector<std::string>& command,
                         const std::vector<std::pair<std::string, std::string>>& steps,
                         const std::string& cwd = "WORK") const;

  const std::string& runner() const { return program_; }

  // Above 0: the runner's files may not grow past this many bytes (a full disk).
  long max_file_size = 0;
  // Above 0: the run is killed after this many milliseconds.
  int timeout_ms = 0;

 private:
  // The runner in `cwd` with wizard's environment.
  qtest::Command base_command(const std::string& cwd) const;

  std::string program_;
};

// Splits a command line at blanks, as a shell would for a plain line.
std::vector<std::string> words(const std::string& line);

}  // namespace wizard_test
