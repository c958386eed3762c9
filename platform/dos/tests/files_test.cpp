/*
 * Exercises the DOS file calls against real host files: the tests act through DOS paths and
 * handles, then check the result on the host side, or set up the host side and read it through
 * DOS. FilesTest covers disk files, their attributes, times and whole-file saves, and DevicesTest
 * covers names such as LPT1 and COM2 that lead to a host file or a command. Devices are entered in
 * config_ before boot is called again, since boot is what passes the configuration to dos::init.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <utime.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "platform/dos/tests/dos_fixture.h"

namespace {

using dos::Access;

class FilesTest : public DosTest {};

TEST_F(FilesTest, CreateWriteSeekRead) {
  dos::Handle h;
  ASSERT_EQ(dos::create("C:\\Data.Bin", 0, h), dos::kOk);
  size_t n = 0;
  ASSERT_EQ(dos::write(h, "hello world", 11, n), dos::kOk);
  EXPECT_EQ(n, 11u);
  uint64_t pos = 0;
  // Offset 6 is just past "hello ", so 5 of the 11 bytes are left. The read asks for 16 and still
  // succeeds; only n tells how much arrived.
  ASSERT_EQ(dos::seek(h, 6, dos::Seek::Begin, pos), dos::kOk);
  char buf[16] = {};
  ASSERT_EQ(dos::read(h, buf, sizeof buf, n), dos::kOk);
  EXPECT_EQ(std::string(buf, n), "world");
  // Five back from the end of 11 bytes is position 6, which is also where the empty write below
  // cuts the file.
  ASSERT_EQ(dos::seek(h, -5, dos::Seek::End, pos), dos::kOk);
  EXPECT_EQ(pos, 6u);
  // Writing nothing cuts the file where the position is.
  ASSERT_EQ(dos::write(h, "", 0, n), dos::kOk);
  ASSERT_EQ(dos::close(h), dos::kOk);
  EXPECT_EQ(read_file("Data.Bin"), "hello ");
  // A closed handle is an error for every later call tried here, a second close included.
  EXPECT_EQ(dos::close(h), dos::kInvalidHandle);
  EXPECT_EQ(dos::read(h, buf, 1, n), dos::kInvalidHandle);

  // create truncates; the name matches without regard to case and keeps its case.
  ASSERT_EQ(dos::create("c:\\DATA.BIN", 0, h), dos::kOk);
  dos::close(h);
  EXPECT_EQ(read_file("Data.Bin"), "");
  // exists asks for the exact host spelling, so this shows that no second file was made beside
  // Data.Bin.
  EXPECT_FALSE(exists("DATA.BIN"));
}

TEST_F(FilesTest, OpenErrors) {
  write_file("ro.txt", "r");
  ::chmod(host("ro.txt").c_str(), 0444);
  mkdir("Dir");
  dos::Handle h;
  // The files are ro.txt and Dir on the host, so the upper-case rows also rely on the lookup
  // ignoring case. Access value 7 is tried on a file that can be read, so its error comes from the
  // value and not from the file.
  struct Case {
    const char* path;
    Access access;
    dos::Error error;
  } cases[] = {
      {"C:\\MISSING.TXT", Access::Read, dos::kFileNotFound},
      {"C:\\NODIR\\X.TXT", Access::Read, dos::kPathNotFound},
      {"Q:\\X.TXT", Access::Read, dos::kInvalidDrive},
      {"C:\\RO.TXT", Access::Write, dos::kAccessDenied},
      {"C:\\RO.TXT", Access::ReadWrite, dos::kAccessDenied},
      {"C:\\DIR", Access::Read, dos::kAccessDenied},
      {"C:\\RO.TXT", static_cast<Access>(7), dos::kInvalidAccess},
  };
  for (const auto& c : cases) EXPECT_EQ(dos::open(c.path, c.access, h), c.error) << c.path;
  ASSERT_EQ(dos::open("C:\\RO.TXT", Access::Read, h), dos::kOk);
  size_t n;
  // The access given at open binds the handle: the write is an error, not a success with a short
  // count.
  EXPECT_EQ(dos::write(h, "x", 1, n), dos::kAccessDenied);
  dos::close(h);

  // create empties an existing file, so the refusal has to come before the file is touched; the
  // last check of this test reads the old content back.
  EXPECT_EQ(dos::create("C:\\RO.TXT", 0, h), dos::kAccessDenied);
  EXPECT_EQ(dos::create("C:\\DIR", 0, h), dos::kAccessDenied);
  EXPECT_EQ(dos::create("C:\\NODIR\\X.TXT", 0, h), dos::kPathNotFound);
  // create_new reports that the file exists, even though this one is read-only as well.
  EXPECT_EQ(dos::create_new("c:\\ro.txt", 0, h), dos::kFileExists);
  EXPECT_EQ(read_file("ro.txt"), "r");
}

TEST_F(FilesTest, CreateReadOnlyGivesAWritableHandle) {
  dos::Handle h;
  ASSERT_EQ(dos::create_new("C:\\LOCKED.TXT", dos::kReadOnly, h), dos::kOk);
  size_t n;
  // The read-only attribute must not bind the handle that created the file, or a program could
  // never fill a file it creates read-only.
  ASSERT_EQ(dos::write(h, "abc", 3, n), dos::kOk);
  dos::close(h);
  uint8_t a = 0;
  ASSERT_EQ(dos::get_attributes("C:\\LOCKED.TXT", a), dos::kOk);
  EXPECT_EQ(a, dos::kReadOnly);
  // The attribute also protects against removal, so it has to be cleared before the second remove
  // can succeed.
  EXPECT_EQ(dos::remove("C:\\LOCKED.TXT"), dos::kAccessDenied);
  ASSERT_EQ(dos::set_attributes("C:\\LOCKED.TXT", 0), dos::kOk);
  EXPECT_EQ(dos::remove("C:\\LOCKED.TXT"), dos::kOk);
  EXPECT_FALSE(exists("LOCKED.TXT"));
}

TEST_F(FilesTest, Attributes) {
  write_file(".profile", "");
  write_file("plain.txt", "");
  mkdir("Sub");
  // A leading dot on the host shows as the hidden attribute. The last two rows differ in which
  // part is missing: the final name gives file not found, a directory on the way gives path not
  // found.
  struct Case {
    const char* path;
    dos::Error error;
    uint8_t attributes;
  } cases[] = {
      {"C:\\.PROFILE", dos::kOk, dos::kHidden},
      {"C:\\PLAIN.TXT", dos::kOk, 0},
      {"C:\\SUB", dos::kOk, dos::kDirectory},
      {"C:\\NONE", dos::kFileNotFound, 0},
      {"C:\\NONE\\X", dos::kPathNotFound, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value no row expects, so a call that returns kOk without storing anything is
    // caught.
    uint8_t a = 0xFF;
    EXPECT_EQ(dos::get_attributes(c.path, a), c.error) << c.path;
    if (c.error == dos::kOk) {
      EXPECT_EQ(a, c.attributes) << c.path;
    }
  }
}

// A FIFO on the drive opens at once: for reading it is an empty file, for writing with
// nobody reading it is refused.
TEST_F(FilesTest, FifoOnTheDriveNeverWaits) {
  ASSERT_EQ(::mkfifo(host("pipe").c_str(), 0666), 0);
  dos::Handle h;
  // An open that waited for the other end would hang the test here, as nobody else has the FIFO.
  EXPECT_EQ(dos::open("C:\\PIPE", Access::Write, h), dos::kAccessDenied);
  ASSERT_EQ(dos::open("C:\\PIPE", Access::Read, h), dos::kOk);
  char c;
  // Starts at 1 so that the 0 expected below must come from the read.
  size_t n = 1;
  EXPECT_EQ(dos::read(h, &c, 1, n), dos::kOk);
  EXPECT_EQ(n, 0u);
  dos::close(h);
}

TEST_F(FilesTest, DeviceInformationTellsDevicesFromDiskFiles) {
  config_.devices["LPT1"] = host("printer.out");
  boot();
  write_file("plain.txt", "x");
  ASSERT_EQ(::mkfifo(host("pipe").c_str(), 0666), 0);
  struct Case {
    const char* path;
    Access access;
    bool device;
  } cases[] = {
      {"C:\\PLAIN.TXT", Access::Read, false},
      {"C:\\PIPE", Access::Read, true},  // a FIFO on the drive is no disk file
      {"LPT1", Access::Write, true},
      {"NUL", Access::Read, true},
  };
  for (const Case& c : cases) {
    dos::Handle h;
    ASSERT_EQ(dos::open(c.path, c.access, h), dos::kOk) << c.path;
    uint16_t info = 0xFFFF;
    EXPECT_EQ(dos::device_information(h, info), dos::kOk) << c.path;
    // Only the device bit is compared; the other bits of the word are left open.
    EXPECT_EQ((info & dos::kIsDevice) != 0, c.device) << c.path;
    dos::close(h);
  }
  uint16_t info;
  // No open has returned 99 here; an unknown handle is an error, not a "no device" answer.
  EXPECT_EQ(dos::device_information(99, info), dos::kInvalidHandle);
}

TEST_F(FilesTest, FileTimeInPackedLocalForm) {
  write_file("t.txt", "x");
  // 1999-12-31 23:58:30 local time.
  struct tm tm {};
  // struct tm counts years from 1900 and months from 0, so 99 and 11 mean December 1999. With
  // tm_isdst at -1, mktime works out daylight saving itself.
  tm.tm_year = 99, tm.tm_mon = 11, tm.tm_mday = 31, tm.tm_hour = 23, tm.tm_min = 58,
  tm.tm_sec = 30, tm.tm_isdst = -1;
  struct utimbuf ut {mktime(&tm), mktime(&tm)};
  ASSERT_EQ(::utime(host("t.txt").c_str(), &ut), 0);
  dos::Handle h;
  ASSERT_EQ(dos::open("C:\\T.TXT", Access::ReadWrite, h), dos::kOk);
  uint16_t time = 0, date = 0;
  ASSERT_EQ(dos::get_file_time(h, time, date), dos::kOk);
  // DOS time holds the hour from bit 11, the minute from bit 5 and the seconds halved, so 30
  // seconds are stored as 15.
  EXPECT_EQ(time, (23 << 11) | (58 << 5) | 15);
  // The year is counted from 1980, so 1999 is 19, while the month is counted from 1.
  EXPECT_EQ(date, (19 << 9) | (12 << 5) | 31);

  // A time set on the handle holds even when writes follow before the close.
  uint16_t t2 = (8 << 11) | (30 << 5) | 5, d2 = (30 << 9) | (2 << 5) | 14;  // 2010-02-14
  // The 5 in t2 stands for 10 seconds, so the time set is 08:30:10; 30 in d2 is 1980 + 30.
  ASSERT_EQ(dos::set_file_time(h, t2, d2), dos::kOk);
  size_t n;
  ASSERT_EQ(dos::write(h, "more", 4, n), dos::kOk);
  ASSERT_EQ(dos::close(h), dos::kOk);
  // Opened again so that the time comes from the file and not from anything kept with the old
  // handle.
  ASSERT_EQ(dos::open("C:\\T.TXT", Access::Read, h), dos::kOk);
  ASSERT_EQ(dos::get_file_time(h, time, date), dos::kOk);
  EXPECT_EQ(time, t2);
  EXPECT_EQ(date, d2);
  dos::close(h);
}

// A program that writes into a file and sets back the date and time it read keeps the
// host's exact time; any other value is the DOS time it names.
TEST_F(FilesTest, FileTimeReadBackRestoresExactHostTime) {
  struct Case {
    const char* what;
    struct timespec mtime;
    bool set_back;  // else a value one step (2 s) later
  };
  // The second 1700000001 is odd and has a fraction, and 86400 * 365 falls in 1971, before the
  // first DOS year. Neither fits the packed form, so converting the DOS value back could not give
  // the exact host time.
  const Case cases[] = {
      {"sub-second time set back", {1700000001, 123456789}, true},
      {"time before 1980 set back", {86400 * 365, 5}, true},
      {"another time", {1700000001, 123456789}, false},
  };
  for (const Case& c : cases) {
    write_file("t.bin", "old");
    struct timespec times[2] = {c.mtime, c.mtime};
    ASSERT_EQ(::utimensat(AT_FDCWD, host("t.bin").c_str(), times, 0), 0);
    dos::Handle h;
    ASSERT_EQ(dos::open("C:\\T.BIN", Access::ReadWrite, h), dos::kOk);
    uint16_t time = 0, date = 0;
    // Read before the write, because the write changes the host's modification time.
    ASSERT_EQ(dos::get_file_time(h, time, date), dos::kOk);
    size_t n;
    ASSERT_EQ(dos::write(h, "new", 3, n), dos::kOk);
    // One step in the packed time is two seconds. The seconds field goes from 10 to 11 here (21
    // seconds to 22), so nothing carries into the minutes.
    if (!c.set_back) ++time;
    ASSERT_EQ(dos::set_file_time(h, time, date), dos::kOk);
    ASSERT_EQ(dos::close(h), dos::kOk);
    struct stat st;
    ASSERT_EQ(::stat(host("t.bin").c_str(), &st), 0);
    if (c.set_back) {
      EXPECT_EQ(st.st_mtim.tv_sec, c.mtime.tv_sec) << c.what;
      EXPECT_EQ(st.st_mtim.tv_nsec, c.mtime.tv_nsec) << c.what;
    } else {
      // A time built from the DOS value has whole seconds, so a leftover fraction would mean that
      // the old host time had been restored by mistake.
      EXPECT_EQ(st.st_mtim.tv_nsec, 0) << c.what;
      ASSERT_EQ(dos::open("C:\\T.BIN", Access::Read, h), dos::kOk);
      uint16_t t2 = 0, d2 = 0;
      ASSERT_EQ(dos::get_file_time(h, t2, d2), dos::kOk);
      EXPECT_EQ(t2, time) << c.what;
      EXPECT_EQ(d2, date) << c.what;
      dos::close(h);
    }
  }
}

TEST_F(FilesTest, RemoveAndRename) {
  write_file("a.txt", "A");
  write_file("b.txt", "B");
  mkdir("Sub");
  EXPECT_EQ(dos::remove("C:\\NONE.TXT"), dos::kFileNotFound);
  EXPECT_EQ(dos::remove("C:\\SUB"), dos::kAccessDenied);
  // Never over an existing file.
  EXPECT_EQ(dos::rename("C:\\A.TXT", "C:\\B.TXT"), dos::kAccessDenied);
  EXPECT_EQ(read_file("b.txt"), "B");
  EXPECT_EQ(dos::rename("C:\\NONE.TXT", "C:\\C.TXT"), dos::kFileNotFound);
  EXPECT_EQ(dos::rename("C:\\A.TXT", "C:\\NODIR\\C.TXT"), dos::kPathNotFound);
  // The move takes the new name in the case it is written, hence Moved.txt on the host.
  EXPECT_EQ(dos::rename("C:\\A.TXT", "C:\\SUB\\Moved.txt"), dos::kOk);
  EXPECT_EQ(read_file("Sub/Moved.txt"), "A");
  // The target matches the source itself when case is ignored, so the rule against renaming over
  // an existing file must not refuse it.
  EXPECT_EQ(dos::rename("C:\\SUB\\MOVED.TXT", "C:\\SUB\\MOVED.TXT"), dos::kOk);  // case only
  EXPECT_TRUE(exists("Sub/MOVED.TXT"));
  EXPECT_EQ(dos::remove("c:\\sub\\moved.txt"), dos::kOk);
  EXPECT_FALSE(exists("Sub/MOVED.TXT"));

  // D: lies inside the directory of C:, on the same host file system, where a host rename would
  // work. The refusal must therefore come from the drive letters.
  mkdir("d-drive");
  config_.drives['D'] = host("d-drive");
  boot();
  EXPECT_EQ(dos::rename("C:\\B.TXT", "D:\\B.TXT"), dos::kNotSameDevice);
}

TEST_F(FilesTest, FullDiskWritesFewerBytes) {
  config_.devices["LPT3"] = "/dev/full";
  boot();
  dos::Handle h;
  ASSERT_EQ(dos::open("LPT3", Access::Write, h), dos::kOk);
  // On Linux /dev/full fails each write for lack of space. DOS reports that as success with a
  // smaller count, so callers have to compare n with what they asked for; 99 shows that n really
  // was stored.
  size_t n = 99;
  EXPECT_EQ(dos::write(h, "abc", 3, n), dos::kOk);
  EXPECT_EQ(n, 0u);
  dos::close(h);
}

TEST_F(FilesTest, TextFileWritesCrLf) {
  dos::TextFile f;
  ASSERT_EQ(dos::TextFile::create("C:\\OUT.TXT", f), dos::kOk);
  ASSERT_EQ(f.write("one\ntwo\n"), dos::kOk);
  // The text carries on where the last write ended, and close adds no line break after it.
  ASSERT_EQ(f.write("three"), dos::kOk);
  ASSERT_EQ(f.close(), dos::kOk);
  EXPECT_EQ(read_file("OUT.TXT"), "one\r\ntwo\r\nthree");
}

TEST_F(FilesTest, TextFileReadsLines) {
  // A last line without a break still counts as a line, a final break starts no further one, and
  // an empty file has none. The row with 5000 characters checks that a long line comes back in one
  // piece.
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\r\r\nb\rc\n", {"a\r", "b\rc"}},  // only the CR before LF goes
      {"a\r\n\x1A" "b\r\n", {"a"}},        // Ctrl-Z ends the file
      {"ab\x1A", {"ab"}},
      {"\n\n", {"", ""}},
      {"", {}},
      {std::string(5000, 'x') + "\r\nend", {std::string(5000, 'x'), "end"}},
  };
  for (const auto& c : cases) {
    write_file("in.txt", c.bytes);
    dos::TextFile f;
    ASSERT_EQ(dos::TextFile::open("C:\\IN.TXT", Access::Read, f), dos::kOk);
    std::vector<std::string> got;
    std::string line;
    bool eof = false;
    // No row has more than two lines, so ten rounds are plenty; the bound ends the loop if the end
    // of the file is never reported.
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(f.read_line(line, eof), dos::kOk);
      // The end is reported by a call of its own that carries no line: "ab" followed by Ctrl-Z
      // gives "ab" first and eof on the next call.
      if (eof) break;
      got.push_back(line);
    }
    EXPECT_TRUE(eof);
    EXPECT_EQ(got, c.lines) << testing::PrintToString(c.bytes.substr(0, 20));
  }
}

// The names in a host directory, hidden ones included.
std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  // Directory order is not defined, so the names are sorted by byte value: capitals come before
  // small letters, which puts link.txt last in the lists below.
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(FilesTest, SaveTextFileReplacesTheWholeFileAndKeepsItsPermissions) {
  mkdir("Docs");
  write_file("Docs/Notes.txt", "old\r\n");
  ::chmod(host("Docs/Notes.txt").c_str(), 0640);
  // The target is relative, so it is resolved from Docs, where the link itself lies.
  ASSERT_EQ(::symlink("Notes.txt", host("Docs/link.txt").c_str()), 0);

  ASSERT_EQ(dos::save_text_file("C:\\DOCS\\NOTES.TXT", "one\ntwo"), dos::kOk);
  EXPECT_EQ(read_file("Docs/Notes.txt"), "one\r\ntwo") << "its own name and case";
  struct stat st;
  ASSERT_EQ(::stat(host("Docs/Notes.txt").c_str(), &st), 0);
  // A newly made file would take its mode from the umask, so 0640 shows that the old permissions
  // were carried over.
  EXPECT_EQ(st.st_mode & 0777, 0640u);

  ASSERT_EQ(dos::save_text_file("C:\\DOCS\\LINK.TXT", "through the link"), dos::kOk);
  // Saving to the link's name must change the file behind it and leave the link in place, not put
  // a plain file where the link was.
  EXPECT_TRUE(std::filesystem::is_symlink(host("Docs/link.txt")));
  EXPECT_EQ(read_file("Docs/Notes.txt"), "through the link");

  // Empty text still creates the file.
  ASSERT_EQ(dos::save_text_file("C:\\DOCS\\NEW.TXT", ""), dos::kOk);
  EXPECT_EQ(read_file("Docs/NEW.TXT"), "");
  EXPECT_EQ(listing(host("Docs")), (std::vector<std::string>{"NEW.TXT", "Notes.txt", "link.txt"}))
      << "no temporary file left";
}

TEST_F(FilesTest, SaveFileWritesBytesAsTheyAre) {
  mkdir("Docs");
  write_file("Docs/Data.bin", "old");
  // The length is given because the data holds a zero byte, where a plain C string would end: a,
  // LF, b, NUL, c, CR, LF make 7.
  const std::string bytes("a\nb\0c\r\n", 7);
  // The flag must not change what ends up in the file. The lone LF stays as it is, unlike in
  // save_text_file.
  for (bool wait_for_disk : {true, false}) {
    ASSERT_EQ(dos::save_file("C:\\DOCS\\DATA.BIN", bytes, wait_for_disk), dos::kOk);
    EXPECT_EQ(read_file("Docs/Data.bin"), bytes);
  }
  EXPECT_EQ(listing(host("Docs")), (std::vector<std::string>{"Data.bin"}));
}

TEST_F(FilesTest, SaveTextFileThatFailsLeavesTheOldFileAsItWas) {
  mkdir("Docs");
  write_file("Docs/Notes.txt", "old\r\n");
  write_file("Docs/Locked.txt", "keep\r\n");
  ::chmod(host("Docs/Locked.txt").c_str(), 0444);
  EXPECT_EQ(dos::save_text_file("C:\\DOCS\\LOCKED.TXT", "new"), dos::kAccessDenied);
  EXPECT_EQ(dos::save_text_file("C:\\DOCS", "new"), dos::kAccessDenied);
  EXPECT_EQ(dos::save_text_file("C:\\NODIR\\X.TXT", "new"), dos::kPathNotFound);

  // A disk that fills up half way: files may not grow past 1 KB.
  struct rlimit old_limit;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Writing past the limit raises SIGXFSZ, which ends the process by default; when it is ignored,
  // the write fails with an error instead.
  auto old_handler = ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Only the soft limit goes down, so the process may raise it again without special rights.
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // 4000 bytes cannot fit under 1024, so the save fails part of the way through. The result is
  // kept and checked only after the limit and the handler, which apply to the whole process, are
  // back.
  dos::Error e = dos::save_text_file("C:\\DOCS\\NOTES.TXT", std::string(4000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(e, dos::kDiskFull);

  // After the failed save the old content is complete, neither emptied nor cut at 1024 bytes.
  EXPECT_EQ(read_file("Docs/Notes.txt"), "old\r\n");
  EXPECT_EQ(read_file("Docs/Locked.txt"), "keep\r\n");
  EXPECT_EQ(listing(host("Docs")), (std::vector<std::string>{"Locked.txt", "Notes.txt"}))
      << "no temporary file left";
}

class DevicesTest : public DosTest {};

TEST_F(DevicesTest, DeviceNamesOpenTheConfiguredFile) {
  config_.devices["LPT1"] = host("printer.out");
  boot();
  mkdir("Work");
  // Work becomes the current directory so that a name wrongly taken for a file would leave one
  // there for the checks at the end.
  ASSERT_EQ(dos::change_directory("C:\\WORK"), dos::kOk);
  // With or without colon, an extension, in any directory (even one that does not exist).
  for (const char* name : {"LPT1", "lpt1:", "C:\\NOWHERE\\LPT1.TXT", "PRN"}) {
    dos::Handle h;
    // create empties a disk file but not a device's: four rounds of one byte leave four, with PRN
    // going to the same file as LPT1.
    ASSERT_EQ(dos::create(name, 0, h), dos::kOk) << name;
    size_t n;
    ASSERT_EQ(dos::write(h, "x", 1, n), dos::kOk);
    ASSERT_EQ(dos::close(h), dos::kOk);
  }
  EXPECT_EQ(read_file("printer.out"), "xxxx");  // appended, nothing lost
  EXPECT_FALSE(exists("Work/LPT1"));
  EXPECT_FALSE(exists("Work/lpt1:"));
}

TEST_F(DevicesTest, PipeDeviceFeedsTheCommand) {
  config_.devices["COM2"] = "| cat > " + host("piped.out");
  boot();
  dos::Handle h;
  ASSERT_EQ(dos::open("COM2", Access::Write, h), dos::kOk);
  size_t n;
  ASSERT_EQ(dos::write(h, "page 1\f", 7, n), dos::kOk);
  // The form feed counts as an ordinary byte, and the command gets the bytes unchanged.
  EXPECT_EQ(n, 7u);
  ASSERT_EQ(dos::close(h), dos::kOk);  // waits for the command
  EXPECT_EQ(read_file("piped.out"), "page 1\f");
  EXPECT_EQ(dos::open("COM2", Access::Read, h), dos::kAccessDenied);

  // Created (as a program prints to a file name) and saved as text, it takes the output.
  ASSERT_EQ(dos::create("COM2", 0, h), dos::kOk);
  ASSERT_EQ(dos::write(h, "page 2", 6, n), dos::kOk);
  char c;
  // A handle from create can be read on a disk file, but a command only takes input.
  EXPECT_EQ(dos::read(h, &c, 1, n), dos::kAccessDenied);
  ASSERT_EQ(dos::close(h), dos::kOk);
  // The shell's ">" empties piped.out whenever the command starts, so finding only "page 2" shows
  // that each open starts the command afresh.
  EXPECT_EQ(read_file("piped.out"), "page 2");
  // The extension does not hide the device name, and the text form still turns LF into CR LF on
  // the way to the command.
  ASSERT_EQ(dos::save_text_file("C:\\COM2.TXT", "line\n"), dos::kOk);
  EXPECT_EQ(read_file("piped.out"), "line\r\n");
}

TEST_F(DevicesTest, DevicesThatCannotOpenAreErrors) {
  // A command that cannot be found fails at open already, whereas "false" on COM4 starts properly
  // and its failure shows only at close.
  config_.devices["LPT1"] = "| no-such-printer-command-here -d office";
  config_.devices["LPT2"] = host("nodir/printer.out");
  config_.devices["COM1"] = "/dev/no-such-serial-port";
  config_.devices["COM4"] = "| false";
  config_.devices["LPT3"] = host("fifo");  // a FIFO that nobody reads: no wait for one
  ASSERT_EQ(::mkfifo(host("fifo").c_str(), 0666), 0);
  boot();
  dos::Handle h;
  EXPECT_EQ(dos::open("LPT1", Access::Write, h), dos::kNotReady);
  EXPECT_EQ(dos::open("PRN", Access::Write, h), dos::kNotReady);
  EXPECT_EQ(dos::open("LPT2", Access::Write, h), dos::kNotReady);
  EXPECT_EQ(dos::open("COM1", Access::Write, h), dos::kNotReady);
  EXPECT_EQ(dos::open("COM3", Access::Write, h), dos::kNotReady);  // not configured
  EXPECT_EQ(dos::open("LPT3", Access::Write, h), dos::kNotReady);
  // O_NONBLOCK lets the reading end open at once although no writer is there yet.
  int reader = ::open(host("fifo").c_str(), O_RDONLY | O_NONBLOCK);  // with a reader it prints
  ASSERT_GE(reader, 0);
  ASSERT_EQ(dos::open("LPT3", Access::Write, h), dos::kOk);
  size_t n;
  ASSERT_EQ(dos::write(h, "ok", 2, n), dos::kOk);
  ASSERT_EQ(dos::close(h), dos::kOk);
  char got[4] = {};
  // The two bytes wait in the FIFO after the writer has closed. got is larger and filled with
  // zeros, so it ends as a C string.
  EXPECT_EQ(::read(reader, got, sizeof got), 2);
  EXPECT_EQ(std::string(got), "ok");
  ::close(reader);
  // Opening a device must not create what its path lacks.
  EXPECT_FALSE(exists("nodir"));
  EXPECT_FALSE(std::filesystem::exists("/dev/no-such-serial-port"));
  // A command that fails: the close says so.
  ASSERT_EQ(dos::open("COM4", Access::Write, h), dos::kOk);
  EXPECT_EQ(dos::close(h), dos::kWriteFault);
}

// With every handle in use, a device is refused without leaving a host file open.
TEST_F(DevicesTest, NoHandleLeftLeaksNothing) {
  config_.devices["LPT1"] = host("printer.out");
  config_.devices["COM2"] = "| cat > " + host("piped.out");
  boot();
  // Counts the entries of Linux's /proc/self/fd. The descriptor that the listing itself uses is
  // counted too, but equally in both counts, so comparing them is sound.
  auto open_fds = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
  };
  write_file("f.txt", "");
  std::vector<dos::Handle> handles;
  dos::Handle h;
  while (dos::open("C:\\F.TXT", Access::Read, h) == dos::kOk) handles.push_back(h);
  // Counted only once the handles have run out, so that a difference can come from the refused
  // opens alone.
  auto before = open_fds();
  for (const char* name : {"LPT1", "COM2", "NUL"})
    EXPECT_EQ(dos::open(name, Access::Write, h), dos::kTooManyOpenFiles) << name;
  // A host file opened, or a command's pipe made, before the lack of a handle was noticed and then
  // not closed again would show up as an extra descriptor.
  EXPECT_EQ(open_fds(), before);
  for (dos::Handle each : handles) dos::close(each);
}

TEST_F(DevicesTest, NulSwallowsAndReadsEmpty) {
  dos::Handle h;
  ASSERT_EQ(dos::open("NUL", Access::ReadWrite, h), dos::kOk);
  size_t n;
  ASSERT_EQ(dos::write(h, "gone", 4, n), dos::kOk);
  // The full count is reported although nothing is kept, so a program does not take NUL for a full
  // disk.
  EXPECT_EQ(n, 4u);
  char c;
  ASSERT_EQ(dos::read(h, &c, 1, n), dos::kOk);
  // Success with no bytes is how the end of a file looks, so a program reading NUL stops at once.
  EXPECT_EQ(n, 0u);
  dos::close(h);
  EXPECT_FALSE(exists("NUL"));
}

}  // namespace
