// A program's own directory: beside the program in a build tree, per user when installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/dos/program.h"
#include "platform/testing/temp_drive.h"

namespace {

// Builds small host trees in a temporary place and asks own_program_path which path the program
// should take as its own. HOME points into the same place, so the real user's files are not
// touched.
class OwnDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : {"XDG_DATA_HOME", "HOME"})
      if (const char* s = std::getenv(v)) saved_.emplace_back(v, s);
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", t_.beside("home").c_str(), 1);
  }
  // Unset first: when the variable was not set before the test, saved_ has no entry that would
  // replace the value a test left.
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    for (auto& [v, s] : saved_) ::setenv(v.c_str(), s.c_str(), 1);
  }
  std::string at(const std::string& rel) const { return t_.beside(rel); }
  // An installed tree under usr/: the program and its shipped files.
  std::string install() const {
    qtest::write_file(at("usr/bin/corvanda"), "program");
    // The shipped files are found by the program's name, so this directory must be called the same
    // as the file in usr/bin.
    qtest::write_file(at("usr/share/quendal/corvanda/Corvanda.hlp"), "help");
    return at("usr/bin/corvanda");
  }
  // Each call starts with an empty warning, so warning_ tells about the last call only.
  std::string own(const std::string& program) {
    std::string w;
    std::string path = dos::own_program_path(program, w);
    warning_ = w;
    return path;
  }
  qtest::TempDrive t_{"own-dir"};
  std::vector<std::pair<std::string, std::string>> saved_;
  std::string warning_;
};

TEST_F(OwnDirectory, BuildTreeKeepsTheProgramsDirectory) {
  qtest::write_file(at("build/bin/corvanda"), "program");
  EXPECT_EQ(own(at("build/bin/corvanda")), at("build/bin/corvanda"));
  EXPECT_EQ(warning_, "");
  struct stat st;
  // A failing stat shows that not even the parent of a per-user directory was made.
  EXPECT_NE(::stat(at("home/.local").c_str(), &st), 0);  // nothing made
}

TEST_F(OwnDirectory, InstalledProgramGetsAPerUserDirectoryLaidOutOnce) {
  std::string program = install();
  std::string user = at("home/.local/share/quendal/corvanda/");
  EXPECT_EQ(own(program), user + "corvanda");
  EXPECT_EQ(warning_, "");
  EXPECT_EQ(qtest::read_file(user + "Corvanda.hlp"), "help");

  // The user's files stay as they are; a file shipped later is added.
  qtest::write_file(user + "Corvanda.hlp", "mine");
  qtest::write_file(user + "Corvanda.cfg", "options");
  qtest::write_file(at("usr/share/quendal/corvanda/Extra.txt"), "new");
  // The second call finds the directory already there: it fills in what is missing and overwrites
  // nothing.
  EXPECT_EQ(own(program), user + "corvanda");
  EXPECT_EQ(qtest::read_file(user + "Corvanda.hlp"), "mine");
  EXPECT_EQ(qtest::read_file(user + "Corvanda.cfg"), "options");
  EXPECT_EQ(qtest::read_file(user + "Extra.txt"), "new");
}

TEST_F(OwnDirectory, InstalledProgramThatShipsNothingKeepsItsDirectory) {
  // Puts another program's shipped files beside this one, to show that they do not count for
  // uartid.
  install();
  qtest::write_file(at("usr/bin/uartid"), "program");
  EXPECT_EQ(own(at("usr/bin/uartid")), at("usr/bin/uartid"));
  struct stat st;
  EXPECT_NE(::stat(at("home/.local").c_str(), &st), 0);
}

TEST_F(OwnDirectory, DataHomeFromTheEnvironment) {
  std::string program = install();
  // An empty or relative value is treated like an unset one and leads to .local/share under HOME.
  // The absolute path after the loop is the one that is used.
  struct Case {
    const char* xdg;  // nullptr: unset
    std::string expected;
  } cases[] = {
      {nullptr, at("home/.local/share/quendal/corvanda/corvanda")},
      {"", at("home/.local/share/quendal/corvanda/corvanda")},
      {"relative/data", at("home/.local/share/quendal/corvanda/corvanda")},  // ignored, as XDG says
  };
  for (const Case& c : cases) {
    if (c.xdg) ::setenv("XDG_DATA_HOME", c.xdg, 1);
    else ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(own(program), c.expected) << (c.xdg ? c.xdg : "unset");
  }
  ::setenv("XDG_DATA_HOME", at("data").c_str(), 1);
  EXPECT_EQ(own(program), at("data/quendal/corvanda/corvanda"));
  // A new data home is filled afresh, though the one under HOME already has the files.
  EXPECT_EQ(qtest::read_file(at("data/quendal/corvanda/Corvanda.hlp")), "help");
}

TEST_F(OwnDirectory, ShippedReadOnlyFilesBecomeTheUsersToChange) {
  std::string program = install();
  ::chmod(at("usr/share/quendal/corvanda/Corvanda.hlp").c_str(), 0444);
  own(program);
  struct stat st;
  ASSERT_EQ(::stat(at("home/.local/share/quendal/corvanda/Corvanda.hlp").c_str(), &st), 0);
  // A copy that kept mode 0444 could not be opened for writing by its owner.
  EXPECT_TRUE(st.st_mode & S_IWUSR);
}

TEST_F(OwnDirectory, NoPlaceForItKeepsTheProgramsDirectoryAndSaysWhy) {
  std::string program = install();
  // No directory can be made below a plain file, even by root, so this fails for whoever runs the
  // test.
  qtest::write_file(at("file"), "not a directory");
  ::setenv("XDG_DATA_HOME", at("file").c_str(), 1);
  EXPECT_EQ(own(program), program);
  // The warning names both the directory that could not be made and the one used in its place.
  EXPECT_NE(warning_.find("cannot make " + at("file/quendal/corvanda")), std::string::npos) << warning_;
  EXPECT_NE(warning_.find(at("usr/bin")), std::string::npos) << warning_;
}

TEST_F(OwnDirectory, UnwritableDirectoryOutsideAnInstallGetsOneToo) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  // Nothing is shipped for this tree; the missing write permission alone calls for the per-user
  // directory.
  qtest::write_file(at("opt/corvanda"), "program");
  ::chmod(at("opt").c_str(), 0555);
  // Mode 0755 comes back afterwards because entries of a directory without write permission cannot
  // be deleted.
  EXPECT_EQ(own(at("opt/corvanda")), at("home/.local/share/quendal/corvanda/corvanda"));
  ::chmod(at("opt").c_str(), 0755);
}

}  // namespace
