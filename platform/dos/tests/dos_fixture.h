// A DOS state over a fresh temporary directory as drive C:.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/machine_config.h"

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kSavedVariables)
      if (const char* v = ::getenv(name)) saved_[name] = v;
    char tmpl[] = "/tmp/dos-test-XXXXXX";
    root_ = std::filesystem::canonical(::mkdtemp(tmpl)).string();
    config_.drives.clear();
    config_.drives['C'] = root_;
    config_.current_drive = 'C';
    mkdir("bin");
    boot();
  }
  void TearDown() override {
    dos::init(pc::MachineConfig{}, "", "");
    if (::chdir("/") != 0) {}
    std::error_code ec;
    for (auto& e : std::filesystem::recursive_directory_iterator(root_, ec))
      ::chmod(e.path().c_str(), 0755);
    std::filesystem::remove_all(root_, ec);
    for (const char* name : kSavedVariables) {
      auto it = saved_.find(name);
      if (it == saved_.end())
        ::unsetenv(name);
      else
        ::setenv(name, it->second.c_str(), 1);
    }
  }

  void boot(const std::string& program = "") {
    dos::init(config_, program.empty() ? root_ + "/bin/prog" : program, "");
  }
  std::string host(const std::string& rel) const { return root_ + "/" + rel; }
  void mkdir(const std::string& rel) { std::filesystem::create_directories(host(rel)); }
  void write_file(const std::string& rel, const std::string& content) {
    std::ofstream(host(rel), std::ios::binary) << content;
  }
  void write_script(const std::string& rel, const std::string& body) {
    write_file(rel, "#!/bin/sh\n" + body);
    ::chmod(host(rel).c_str(), 0755);
  }
  std::string read_file(const std::string& rel) const {
    std::ifstream in(host(rel), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  bool exists(const std::string& rel) const { return std::filesystem::exists(host(rel)); }

  static constexpr const char* kSavedVariables[] = {
      "PATH", "SHELL", "COMSPEC", "TEMP", "OUT", "QUENDAL_MACHINE", "QUENDAL_KEYS",
      "QUENDAL_SCREEN_LOG"};
  std::map<std::string, std::string> saved_;
  std::string root_;
  pc::MachineConfig config_;
};
