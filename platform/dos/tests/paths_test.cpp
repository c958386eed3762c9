#include <climits>

#include <filesystem>
#include <functional>

#include "platform/dos/dos_internal.h"
#include "platform/dos/tests/dos_fixture.h"

namespace {

class PathsTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    mkdir("Work/Sub");
    write_file("Work/Notes.txt", "n");
    write_file("Work/Sub/deep.dat", "d");
  }
};

TEST_F(PathsTest, HostPathMatchesEachComponentWithoutCase) {
  struct Case {
    const char* dos;
    dos::Error error;
    const char* host;  // below the drive's root
  } cases[] = {
      {"C:\\WORK\\NOTES.TXT", dos::kOk, "Work/Notes.txt"},
      {"c:/work/notes.txt", dos::kOk, "Work/Notes.txt"},
      {"\\Work\\.\\Sub\\..\\NOTES.txt", dos::kOk, "Work/Notes.txt"},
      {"C:\\..\\..\\WORK\\NOTES.TXT", dos::kOk, "Work/Notes.txt"},  // `..` stops at the root
      {"WORK\\\\SUB\\DEEP.DAT", dos::kOk, "Work/Sub/deep.dat"},
      {"C:\\WORK.\\NOTES.TXT.", dos::kOk, "Work/Notes.txt"},  // a final dot is no part of a name
      {"C:\\WORK\\New.Txt", dos::kOk, "Work/New.Txt"},  // a new name keeps its case
      {"C:\\NOPE\\X.TXT", dos::kPathNotFound, nullptr},
      {"C:\\WORK\\NOTES.TXT\\X", dos::kPathNotFound, nullptr},  // a file is no directory
      {"Q:\\WORK", dos::kInvalidDrive, nullptr},
      {"1:\\WORK", dos::kInvalidDrive, nullptr},
      {"C:\\WO*K\\X", dos::kPathNotFound, nullptr},
      {"C:\\WORK\\A|B", dos::kPathNotFound, nullptr},
      {"C:\\WORK\\...", dos::kPathNotFound, nullptr},
      {"", dos::kPathNotFound, nullptr},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(dos::host_path(c.dos, out), c.error) << c.dos;
    if (c.host) {
      EXPECT_EQ(out, host(c.host)) << c.dos;
    }
  }
  std::string too_long = "C:\\" + std::string(NAME_MAX + 1, 'A'), out;
  EXPECT_EQ(dos::host_path(too_long, out), dos::kPathNotFound);
}

TEST_F(PathsTest, ExactCaseWinsOverOtherCases) {
  write_file("Work/notes.txt", "lower");
  std::string out;
  ASSERT_EQ(dos::host_path("C:\\WORK\\notes.txt", out), dos::kOk);
  EXPECT_EQ(out, host("Work/notes.txt"));
  ASSERT_EQ(dos::host_path("C:\\WORK\\Notes.txt", out), dos::kOk);
  EXPECT_EQ(out, host("Work/Notes.txt"));
}

// Among names that differ only in case: the exact one, then the lower-case one, then
// the first in sorted order; the same whether what was found is kept or not.
TEST_F(PathsTest, CaseVariantsResolveTheSameWay) {
  mkdir("Many");
  for (const char* name : {"Many/ReadMe", "Many/README", "Many/readme", "Many/Other", "Many/OTHER"})
    write_file(name, name);
  struct Case {
    const char* dos;
    const char* host;
  } cases[] = {
      {"C:\\MANY\\README", "Many/README"},  // exact
      {"C:\\MANY\\ReadMe", "Many/ReadMe"},
      {"C:\\MANY\\Readme", "Many/readme"},  // lower case
      {"C:\\MANY\\other", "Many/OTHER"},    // sorted first ("O" < "Ot")
      {"C:\\many\\other", "Many/OTHER"},
  };
  // Kept twice: the second time from what the first kept.
  for (bool kept : {false, true, true}) {
    int64_t settle = dos::detail::listing_settle_ns;
    if (kept) dos::detail::listing_settle_ns = -(int64_t(1) << 40);
    for (const Case& c : cases) {
      std::string out;
      EXPECT_EQ(dos::host_path(c.dos, out), dos::kOk) << c.dos;
      EXPECT_EQ(out, host(c.host)) << c.dos << (kept ? " (listing kept)" : "");
    }
    dos::detail::listing_settle_ns = settle;
  }
}

TEST_F(PathsTest, FullPathIsCanonicalUpperCase) {
  ASSERT_EQ(dos::change_directory("C:\\work"), dos::kOk);
  struct Case {
    const char* dos;
    dos::Error error;
    const char* full;
  } cases[] = {
      {"notes.txt", dos::kOk, "C:\\WORK\\NOTES.TXT"},
      {"sub\\..\\..\\x.txt", dos::kOk, "C:\\X.TXT"},
      {"C:", dos::kOk, "C:\\WORK"},
      {"C:\\", dos::kOk, "C:\\"},
      {"\\..", dos::kOk, "C:\\"},
      {"C:SUB/deep.dat", dos::kOk, "C:\\WORK\\SUB\\DEEP.DAT"},
      {"missing.txt", dos::kOk, "C:\\WORK\\MISSING.TXT"},
      {"nodir\\x.txt", dos::kPathNotFound, ""},
      {"Q:X", dos::kInvalidDrive, ""},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(dos::full_path(c.dos, out), c.error) << c.dos;
    if (c.error == dos::kOk) {
      EXPECT_EQ(out, c.full) << c.dos;
    }
  }
}

TEST_F(PathsTest, SymlinkLoopIsAnErrorNotAHang) {
  ASSERT_EQ(::symlink("b", host("a").c_str()), 0);
  ASSERT_EQ(::symlink("a", host("b").c_str()), 0);
  dos::Handle h;
  EXPECT_EQ(dos::open("C:\\A", dos::Access::Read, h), dos::kFileNotFound);
  EXPECT_EQ(dos::open("C:\\A\\X", dos::Access::Read, h), dos::kPathNotFound);
  EXPECT_EQ(dos::change_directory("C:\\B"), dos::kPathNotFound);
  dos::FindData fd;
  EXPECT_EQ(dos::find_first("C:\\A\\*.*", 0, fd), dos::kPathNotFound);
  ASSERT_EQ(dos::find_first("C:\\*.*", dos::kDirectory, fd), dos::kOk);
  do EXPECT_NE(fd.name, "a") << "a looping link is no file";
  while (dos::find_next(fd) == dos::kOk);
}

TEST_F(PathsTest, CurrentDirectoryFollowsTheProcess) {
  ASSERT_EQ(dos::change_directory("work\\SUB"), dos::kOk);
  std::string cwd;
  ASSERT_EQ(dos::current_directory(0, cwd), dos::kOk);
  EXPECT_EQ(cwd, "WORK\\SUB");
  EXPECT_EQ(std::filesystem::current_path(), host("Work/Sub"));
  ASSERT_EQ(dos::current_directory(3, cwd), dos::kOk);  // 3 = C:
  EXPECT_EQ(cwd, "WORK\\SUB");
  EXPECT_EQ(dos::current_directory(4, cwd), dos::kInvalidDrive);

  EXPECT_EQ(dos::change_directory("nowhere"), dos::kPathNotFound);
  EXPECT_EQ(dos::change_directory("deep.dat"), dos::kPathNotFound);
  EXPECT_EQ(std::filesystem::current_path(), host("Work/Sub"));
  ASSERT_EQ(dos::change_directory(".."), dos::kOk);
  EXPECT_EQ(std::filesystem::current_path(), host("Work"));
}

TEST_F(PathsTest, ACurrentDirectoryRemovedOnTheHostIsNotFound) {
  ASSERT_EQ(dos::change_directory("WORK\\SUB"), dos::kOk);
  std::filesystem::remove_all(host("Work/Sub"));
  std::string cwd = "stale";
  EXPECT_EQ(dos::current_directory(0, cwd), dos::kPathNotFound);
  EXPECT_EQ(dos::current_directory(3, cwd), dos::kPathNotFound);
  EXPECT_EQ(cwd, "") << "no stale name";
  ASSERT_EQ(dos::change_directory("\\WORK"), dos::kOk);  // somewhere that is there
  ASSERT_EQ(dos::current_directory(0, cwd), dos::kOk);
  EXPECT_EQ(cwd, "WORK");
}

TEST_F(PathsTest, ADriveWhoseHostDirectoryIsMissingOrUnreadableIsNotReady) {
  mkdir("locked");
  write_file("plain", "a file, no directory");
  config_.drives['D'] = host("gone");
  config_.drives['E'] = host("plain");
  config_.drives['F'] = host("locked");
  boot();
  ::chmod(host("locked").c_str(), 0);
  // As root every directory can be read: the locked one is tried only without root.
  std::vector<char> letters = {'D', 'E'};
  if (::geteuid() != 0) letters.push_back('F');
  for (char l : letters) {
    SCOPED_TRACE(std::string(1, l) + ":");
    std::string d(1, l), cwd;
    dos::FindData fd;
    EXPECT_EQ(dos::find_first(d + ":\\*.*", dos::kDirectory, fd), dos::kNotReady);
    EXPECT_EQ(dos::find_first(d + ":NOTES.TXT", 0, fd), dos::kNotReady);
    EXPECT_EQ(dos::change_directory(d + ":\\"), dos::kNotReady);
    EXPECT_EQ(dos::current_directory(l - 'A' + 1, cwd), dos::kNotReady);
    EXPECT_EQ(dos::set_current_drive(l - 'A'), dos::kNotReady);
    EXPECT_EQ(dos::current_drive(), 2) << "still on C:";
  }
  ::chmod(host("locked").c_str(), 0755);
  dos::FindData fd;
  EXPECT_EQ(dos::find_first("C:\\WORK\\*.*", 0, fd), dos::kOk) << "other drives answer";
}

TEST_F(PathsTest, DrivesAndCurrentDrive) {
  mkdir("d-drive/Data");
  config_.drives['D'] = host("d-drive");
  boot();
  EXPECT_EQ(dos::drives(), (std::vector<int>{2, 3}));
  EXPECT_TRUE(dos::drive_exists(3));
  EXPECT_FALSE(dos::drive_exists(4));
  EXPECT_EQ(dos::set_current_drive(4), dos::kInvalidDrive);
  ASSERT_EQ(dos::change_directory("D:\\DATA"), dos::kOk);  // another drive: cwd unchanged
  EXPECT_EQ(std::filesystem::current_path(), root_);
  ASSERT_EQ(dos::set_current_drive(3), dos::kOk);
  EXPECT_EQ(dos::current_drive(), 3);
  EXPECT_EQ(std::filesystem::current_path(), host("d-drive/Data"));
  std::string out;
  ASSERT_EQ(dos::full_path("x.txt", out), dos::kOk);
  EXPECT_EQ(out, "D:\\DATA\\X.TXT");
  // The longest root wins for host paths on two drives.
  EXPECT_EQ(dos::dos_path_of_host(host("d-drive/Data/y")), "D:\\DATA\\Y");
}

TEST_F(PathsTest, StartsInTheProcessDirectoryWhenOnTheDrive) {
  ASSERT_EQ(::chdir(host("Work/Sub").c_str()), 0);
  boot();
  std::string cwd;
  ASSERT_EQ(dos::current_directory(0, cwd), dos::kOk);
  EXPECT_EQ(cwd, "WORK\\SUB");
}

TEST_F(PathsTest, HostPathsInDosForm) {
  EXPECT_EQ(dos::dos_path_of_host(host("Work/Notes.txt")), "C:\\WORK\\NOTES.TXT");
  EXPECT_EQ(dos::dos_path_of_host(root_), "C:\\");
  EXPECT_EQ(dos::dos_path_of_host(host("Work/../Work/./x")), "C:\\WORK\\X");
  EXPECT_EQ(dos::dos_path_of_host("/proc/self"), std::nullopt);
}

TEST_F(PathsTest, ProgramOutsideTheDrivesGetsDriveZ) {
  EXPECT_EQ(dos::program_path(), "C:\\BIN\\PROG");
  qtest::TempDrive other("dos-prog");
  boot(other.dir + "/Tool");
  EXPECT_EQ(dos::program_path(), "Z:\\TOOL");
  EXPECT_TRUE(dos::drive_exists(25));
}

TEST_F(PathsTest, MakeAndRemoveDirectories) {
  EXPECT_EQ(dos::make_directory("C:\\WORK\\NEW"), dos::kOk);
  EXPECT_TRUE(std::filesystem::is_directory(host("Work/NEW")));
  EXPECT_EQ(dos::make_directory("C:\\work\\new"), dos::kAccessDenied);
  EXPECT_EQ(dos::make_directory("C:\\NOPE\\NEW"), dos::kPathNotFound);
  EXPECT_EQ(dos::remove_directory("C:\\WORK"), dos::kAccessDenied);  // not empty
  EXPECT_EQ(dos::remove_directory("C:\\WORK\\NOTES.TXT"), dos::kPathNotFound);
  ASSERT_EQ(dos::change_directory("C:\\WORK\\SUB"), dos::kOk);
  EXPECT_EQ(dos::remove_directory("C:\\WORK\\SUB"), dos::kRemoveCurrentDirectory);
  EXPECT_EQ(dos::remove_directory("..\\new"), dos::kOk);
  EXPECT_FALSE(exists("Work/NEW"));
}

// The names of a directory are remembered between lookups, kept here at once (as for
// a directory long unchanged): every change the layer makes is seen by the next lookup
// in another case.
TEST_F(PathsTest, LookupsWithoutCaseSeeTheLayersOwnChanges) {
  struct Keep {
    int64_t settle = dos::detail::listing_settle_ns;
    Keep() { dos::detail::listing_settle_ns = -(int64_t(1) << 40); }
    ~Keep() { dos::detail::listing_settle_ns = settle; }
  } keep;
  auto found = [&](const char* dos) {
    std::string out;
    EXPECT_EQ(dos::host_path(dos, out), dos::kOk) << dos;
    return out;
  };
  dos::Handle h;
  struct Case {
    const char* what;
    std::function<dos::Error()> change;
    const char* lookup;
    const char* host;  // what the lookup finds, below the root
  } cases[] = {
      {"made", [&] { return dos::create_new("C:\\Work\\fresh.txt", 0, h); }, "C:\\WORK\\FRESH.TXT", "Work/fresh.txt"},
      {"renamed", [&] { return dos::rename("C:\\WORK\\FRESH.TXT", "C:\\Work\\moved.txt"); }, "C:\\WORK\\MOVED.TXT", "Work/moved.txt"},
      {"gone after rename", [] { return dos::kOk; }, "C:\\WORK\\FRESH.TXT", "Work/FRESH.TXT"},
      {"removed", [&] { return dos::remove("C:\\WORK\\MOVED.TXT"); }, "C:\\WORK\\MOVED.TXT", "Work/MOVED.TXT"},
      {"saved whole", [&] { return dos::save_file("C:\\Work\\saved.txt", "s", false); }, "C:\\WORK\\SAVED.TXT", "Work/saved.txt"},
      {"directory made", [&] { return dos::make_directory("C:\\Work\\Made"); }, "C:\\WORK\\MADE", "Work/Made"},
      {"directory removed", [&] { return dos::remove_directory("C:\\WORK\\MADE"); }, "C:\\WORK\\MADE", "Work/MADE"},
  };
  EXPECT_EQ(found("C:\\WORK\\NOTES.TXT"), host("Work/Notes.txt"));  // the listing is kept
  for (const Case& c : cases) {
    ASSERT_EQ(c.change(), dos::kOk) << c.what;
    EXPECT_EQ(found(c.lookup), host(c.host)) << c.what;
    if (std::string(c.what) == "made") dos::close(h);
  }
}

// The files of a directory looked up a moment ago are found without walking its path
// again; a directory moved, replaced or removed beside the layer meanwhile is walked
// again, never taken for the one that was there.
TEST_F(PathsTest, ADirectoryChangedBesideTheLayerIsWalkedAgain) {
  std::string out;
  ASSERT_EQ(dos::host_path("C:\\WORK\\SUB\\DEEP.DAT", out), dos::kOk);
  EXPECT_EQ(out, host("Work/Sub/deep.dat"));
  ASSERT_EQ(dos::host_path("C:\\WORK\\NOTES.TXT", out), dos::kOk);  // from the walk just made
  EXPECT_EQ(out, host("Work/Notes.txt"));
  std::filesystem::rename(host("Work"), host("Old"));
  mkdir("work");
  write_file("work/notes.txt", "new");
  ASSERT_EQ(dos::host_path("C:\\WORK\\NOTES.TXT", out), dos::kOk);
  EXPECT_EQ(out, host("work/notes.txt"));
  ASSERT_EQ(dos::host_path("C:\\WORK\\NEW.TXT", out), dos::kOk);  // a new name, in the new one
  EXPECT_EQ(out, host("work/NEW.TXT"));
  std::filesystem::remove_all(host("work"));
  EXPECT_EQ(dos::host_path("C:\\WORK\\NOTES.TXT", out), dos::kPathNotFound);
  // The layer's own move of a directory: its old name leads nowhere at once.
  ASSERT_EQ(dos::host_path("C:\\OLD\\NOTES.TXT", out), dos::kOk);
  ASSERT_EQ(dos::rename("C:\\OLD", "C:\\MOVED"), dos::kOk);
  EXPECT_EQ(dos::host_path("C:\\OLD\\NOTES.TXT", out), dos::kPathNotFound);
  ASSERT_EQ(dos::host_path("C:\\MOVED\\NOTES.TXT", out), dos::kOk);
  EXPECT_EQ(out, host("MOVED/Notes.txt"));
}

// A directory just changed beside the layer (by a child program, another process) is
// read again on every lookup until it has settled, so no such change is missed.
TEST_F(PathsTest, LookupsWithoutCaseSeeChangesBesideTheLayer) {
  std::string out;
  ASSERT_EQ(dos::host_path("C:\\WORK\\NOTES.TXT", out), dos::kOk);
  write_file("Work/Other.txt", "o");
  ASSERT_EQ(dos::host_path("C:\\WORK\\OTHER.TXT", out), dos::kOk);
  EXPECT_EQ(out, host("Work/Other.txt"));
  std::filesystem::remove(host("Work/Notes.txt"));
  write_file("Work/NOTES.txt", "n");
  ASSERT_EQ(dos::host_path("C:\\WORK\\notes.TXT", out), dos::kOk);
  EXPECT_EQ(out, host("Work/NOTES.txt"));
}

}  // namespace
