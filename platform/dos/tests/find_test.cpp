/*
 * Checks the DOS directory search on a temporary drive, first the pattern matcher alone and then
 * whole searches through find_first and find_next. The fixture fills the root and a subdirectory
 * with files that differ in case, attributes and kind, and names() runs a search to its end and
 * keeps the order in which entries arrive. The tests compare those lists, the fields of single
 * results and the error codes. The expected lists name what SetUp makes, so a file added there
 * changes several of them.
 */
#include <set>

#include "platform/dos/tests/dos_fixture.h"

namespace {

TEST(WildcardTest, DosRules) {
  // The part before the dot and the part after it are matched separately. `*` alone therefore asks
  // for an empty extension: it takes TEST but neither TEST.EXE nor .profile, which is all
  // extension.
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "TEST", true},
      {"*.*", "TEST.EXE", true},
      {"*", "TEST", true},
      {"*", "TEST.EXE", false},
      {"*.", "TEST", true},
      {"*.", "TEST.EXE", false},
      {"*.EXE", "test.exe", true},
      {"*.EXE", "TEST.EX", false},
      {"T?ST.*", "TEST.C", true},
      {"T?ST.*", "TOAST.C", false},
      {"????", "AB", true},  // `?` also matches the end of a short name
      {"?", "AB", false},
      {"*.T??", "A.TX", true},
      {"*.T?", "A.TXT", false},
      {"A*Z.TXT", "ABC.TXT", true},  // `*` takes the rest of its part
      {"TEST.TXT", "test.txt", true},
      {"TEST.TXT", "TEST.TXT.BAK", false},
      {"*.TXT", "meeting-notes.txt", true},  // long host names: same rule, any length
      {"MEETING.*", "meeting-notes.txt", false},
      {"MEETING-NOTES.TXT", "Meeting-Notes.txt", true},
      {"*.*", ".profile", true},
      {"*", ".profile", false},
      {"*.*", "..", true},
      {"*.TXT", "..", false},
      {"", "TEST", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos::wildcard_match(c.pattern, c.name), c.match)
        << c.pattern << " vs " << c.name;
}

class FindTest : public DosTest {
 protected:
  void SetUp() override {
    // A bin directory left in the root would appear in the listing that asks for directories,
    // where only Sub is expected.
    DosTest::SetUp();
    ::rmdir(host("bin").c_str());
    write_file("Alpha.txt", "12345");
    write_file("beta.DOC", "");
    write_file("README", "r");
    write_file(".hidden", "");
    write_file("ro.txt", "");
    ::chmod(host("ro.txt").c_str(), 0444);
    mkdir("Sub/Inner");
    write_file("Sub/x.txt", "");
    // A link without a target: it belongs in none of the lists below.
    ASSERT_EQ(::symlink("nowhere", host("dangling").c_str()), 0);
  }

  // The result of find_first enters the same loop as those of find_next, so a search that finds
  // nothing gives an empty list. Ending with an error other than kNoMoreFiles fails the test.
  std::vector<std::string> names(const std::string& spec, uint8_t attributes,
                                 dos::Error* first = nullptr) {
    std::vector<std::string> out;
    dos::FindData fd;
    dos::Error e = dos::find_first(spec, attributes, fd);
    if (first) *first = e;
    for (; e == dos::kOk; e = dos::find_next(fd)) out.push_back(fd.name);
    EXPECT_EQ(e, dos::kNoMoreFiles);
    return out;
  }
};

TEST_F(FindTest, AttributesSelectTheEntries) {
  using V = std::vector<std::string>;
  // Attributes add to the plain files: kDirectory brings in Sub as well. kVolume is the exception
  // and lists nothing. Order counts, and it ignores case: beta.DOC stands between Alpha.txt and
  // README. The root has no `.` and `..`, a subdirectory has both.
  struct Case {
    const char* spec;
    uint8_t attributes;
    V names;
  } cases[] = {
      {"C:\\*.*", 0, V{"Alpha.txt", "beta.DOC", "README", "ro.txt"}},
      {"C:\\*", 0, V{"README"}},
      {"C:\\*.*", dos::kDirectory, V{"Alpha.txt", "beta.DOC", "README", "ro.txt", "Sub"}},
      {"C:\\*.*", dos::kHidden, V{".hidden", "Alpha.txt", "beta.DOC", "README", "ro.txt"}},
      {"c:/sub/*.*", dos::kDirectory, V{".", "..", "Inner", "x.txt"}},
      {"C:\\SUB\\*.*", 0, V{"x.txt"}},
      {"C:\\SUB\\*.TXT", dos::kDirectory, V{"x.txt"}},
      {"C:\\*.txt", 0, V{"Alpha.txt", "ro.txt"}},
      {"C:\\alpha.TXT", 0, V{"Alpha.txt"}},
      {"C:\\*.*", dos::kVolume, V{}},
  };
  for (const auto& c : cases) EXPECT_EQ(names(c.spec, c.attributes), c.names) << c.spec;
}

// A program opens what it lists: host names no DOS path can name are not listed.
TEST_F(FindTest, ListsOnlyNamesThatOpen) {
  mkdir("Odd");
  // On the host a backslash or a colon is an ordinary character in a name, but in a DOS path it
  // separates directories or the drive.
  for (const char* name : {"a<b.txt", "c>d.txt", "e|f.txt", "g\"h.txt", "end.", "del\x7F.txt",
                           "tab\tx.txt", "back\\slash.txt", "col:on.txt", "ok+1.txt"})
    write_file(std::string("Odd/") + name, "x");
  std::vector<std::string> listed = names("C:\\ODD\\*.*", 0);
  EXPECT_EQ(listed, std::vector<std::string>{"ok+1.txt"});
  for (const std::string& name : listed) {
    dos::Handle h;
    EXPECT_EQ(dos::open("C:\\ODD\\" + name, dos::Access::Read, h), dos::kOk) << name;
    dos::close(h);
  }
}

TEST_F(FindTest, RelativeSpecsSearchTheCurrentDirectory) {
  ASSERT_EQ(dos::change_directory("C:\\SUB"), dos::kOk);
  EXPECT_EQ(names("*.TXT", 0), std::vector<std::string>{"x.txt"});
  EXPECT_EQ(names("C:*.TXT", 0), std::vector<std::string>{"x.txt"});
  // `R*` has no dot, so ro.txt is left out.
  EXPECT_EQ(names("..\\R*", 0), std::vector<std::string>{"README"});
}

TEST_F(FindTest, EntryDetails) {
  dos::FindData fd;
  ASSERT_EQ(dos::find_first("C:\\A*.*", 0, fd), dos::kOk);
  EXPECT_EQ(fd.name, "Alpha.txt");
  EXPECT_EQ(fd.size, 5u);
  EXPECT_EQ(fd.attributes, 0);
  struct stat st;
  ::stat(host("Alpha.txt").c_str(), &st);
  struct tm tm;
  localtime_r(&st.st_mtime, &tm);
  // Day in bits 0-4, month in 5-8, years since 1980 above. tm_year counts from 1900 and tm_mon
  // from 0: tm_year 100, tm_mon 2, day 15 give 20 << 9 | 3 << 5 | 15 = 10351.
  EXPECT_EQ(fd.date, ((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
  // Seconds have five bits and are kept in twos, so 31 is stored as 15.
  EXPECT_EQ(fd.time, (tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  ASSERT_EQ(dos::find_first("C:\\RO.TXT", 0, fd), dos::kOk);
  EXPECT_EQ(fd.attributes, dos::kReadOnly);
  ASSERT_EQ(dos::find_first("C:\\SUB", dos::kDirectory, fd), dos::kOk);
  EXPECT_EQ(fd.attributes, dos::kDirectory);
  EXPECT_EQ(fd.size, 0u);
}

TEST_F(FindTest, Errors) {
  dos::FindData fd;
  EXPECT_EQ(dos::find_first("C:\\*.XYZ", 0, fd), dos::kNoMoreFiles);
  EXPECT_EQ(dos::find_first("C:\\SUB", 0, fd), dos::kNoMoreFiles);  // a directory, not asked for
  EXPECT_EQ(dos::find_first("C:\\NODIR\\*.*", 0, fd), dos::kPathNotFound);
  EXPECT_EQ(dos::find_first("C:\\README\\*.*", 0, fd), dos::kPathNotFound);
  // Wildcards count in the last component only: `S*` is not expanded to Sub.
  EXPECT_EQ(dos::find_first("C:\\S*\\*.*", 0, fd), dos::kPathNotFound);
  EXPECT_EQ(dos::find_first("Q:\\*.*", 0, fd), dos::kInvalidDrive);
  // The directory exists but the pattern after the backslash is empty, and that matches no name.
  EXPECT_EQ(dos::find_first("C:\\SUB\\", 0, fd), dos::kNoMoreFiles);
}

}  // namespace
