// Helpers of the machine tests: a scratch directory, files in it, and a headless
// machine on a virtual clock.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/machine_config.h"

namespace pc::test {

// `body` run as a program's: the process ends the way run_program ends it.
[[noreturn]] inline void as_program(const std::function<void()>& body) { std::exit(run_machine(body)); }

class ScratchDir {
 public:
  ScratchDir() {
    std::string name = std::string("quendal-pc-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    path_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name, const std::string& contents) const {
    std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }
  std::string path(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& dir() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A headless screen program on a virtual clock, with an optional script and log.
inline void boot_headless(const std::string& script = "", const std::string& log = "",
                          ProgramKind kind = ProgramKind::Screen) {
  MachineConfig c = default_machine();
  c.clock = ClockKind::Virtual;
  c.display = DisplayKind::Headless;
  c.key_script = script;
  c.screen_log = log;
  boot(c, kind);
}

}  // namespace pc::test
