// Drives the real wizard binary on a private drive C: (a temp directory) with a
// virtual clock, headless, and a stand-in program that records what it saw.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace wizard_test {

struct Result {
  int status = -1;        // exit status, or 128 + signal when a signal ended it
  std::string out, err;
};

class Drive {
 public:
  Drive();
  ~Drive();
  // The host path of a DOS-ish relative path on C: ("WORK/LOGIN.SCR").
  std::string host(const std::string& rel) const;
  void write(const std::string& rel, const std::string& bytes) const;
  std::string read(const std::string& rel) const;
  bool exists(const std::string& rel) const;
  void mkdir(const std::string& rel) const;
  // The recording stand-in, made executable, at `rel` (e.g. "WORK/COMM.EXE").
  void install_stand_in(const std::string& rel) const;
  // What the stand-in recorded, run by run.
  std::vector<std::string> runs() const;

  // Runs wizard in `cwd` (relative to C:) with the arguments; `env` adds variables
  // (PATH, TEMP, ...); `keys` is a key script's text.
  Result run(const std::vector<std::string>& args, const std::string& cwd = "WORK",
             const std::map<std::string, std::string>& env = {},
             const std::string& keys = {}) const;

  std::string root;  // host directory behind C:

 private:
  std::string dir_;  // the temp directory: machine file, logs, drive
};

// Splits a command line at blanks, as a shell would for a plain line.
std::vector<std::string> words(const std::string& line);

}  // namespace wizard_test
