// A DOS state over a fresh temporary directory as drive C:.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/machine_config.h"
#include "platform/testing/temp_drive.h"

// Gives a test its own DOS state with a temporary host directory as drive C:, and puts the listed
// environment variables back afterwards. SetUp saves the variables first, then fills config_ and
// boots; a test that alters config_ calls boot again to hand the change over.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A variable that is not set gets no entry in saved_, which is how TearDown knows to unset it
    // instead of leaving it empty.
    for (const char* name : kSavedVariables)
      if (const char* v = ::getenv(name)) saved_[name] = v;
    root_ = drive_.root;
    config_.drives.clear();
    config_.drives['C'] = root_;
    config_.current_drive = 'C';
    mkdir("bin");
    boot();
  }
  void TearDown() override {
    dos::init(pc::MachineConfig{}, "", "");
    // In case a test left the process inside the temporary directory, which is about to be
    // removed.
    if (::chdir("/") != 0) {}
    for (const char* name : kSavedVariables) {
      auto it = saved_.find(name);
      if (it == saved_.end())
        ::unsetenv(name);
      else
        ::setenv(name, it->second.c_str(), 1);
    }
  }

  void boot(const std::string& program = "") {
    // The default program path is only a name; SetUp makes bin but no file prog in it.
    dos::init(config_, program.empty() ? root_ + "/bin/prog" : program, "");
  }
  std::string host(const std::string& rel) const { return drive_.host(rel); }
  void mkdir(const std::string& rel) { drive_.mkdir(rel); }
  void write_file(const std::string& rel, const std::string& content) { drive_.write(rel, content); }
  void write_script(const std::string& rel, const std::string& body) {
    write_file(rel, "#!/bin/sh\n" + body);
    ::chmod(host(rel).c_str(), 0755);
  }
  std::string read_file(const std::string& rel) const { return drive_.read(rel); }
  bool exists(const std::string& rel) const { return drive_.exists(rel); }

  static constexpr const char* kSavedVariables[] = {
      "PATH", "SHELL", "COMSPEC", "TEMP", "OUT", "QUENDAL_MACHINE", "QUENDAL_KEYS",
      "QUENDAL_SCREEN_LOG"};
  std::map<std::string, std::string> saved_;
  qtest::TempDrive drive_{"dos-test"};  // removed after TearDown, when the fixture goes
  std::string root_;
  pc::MachineConfig config_;
};
