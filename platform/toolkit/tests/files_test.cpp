// Directory and file lists over a DOS drive in a temporary directory.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/toolkit/tests/fixture.h"

namespace tk::testing {
namespace {

// The numbers tie the controls of the dialog to the calls that fill and read them, so they must
// differ from one another.
constexpr uint16_t ID_FILES = 43, ID_DRIVE = 44, ID_PATH = 45;

// Drive D is the DATA directory of drive C, so the same file can be reached by two drives. The
// tests never open the dialog: lists and path are filled and read on d itself.
class FilesTest : public ToolkitTest {
 protected:
  std::string root;
  Dialog d{"FileOpen", "Select File", -1, -1, 19, 48,
           {{13, 3, 1, 28, WindowClass::Text, nullptr, ID_PATH, "ID_PATH"},
            {2, 6, 11, 16, WindowClass::ListBox, nullptr, ID_FILES, "ID_FILES"},
            {19, 6, 11, 16, WindowClass::ListBox, nullptr, ID_DRIVE, "ID_DRIVE"}}};

  void SetUp() override {
    ToolkitTest::SetUp();
    // This must be a writable array, because mkdtemp puts the name it chose in place of the X's.
    char tmpl[] = "/tmp/tk-files-XXXXXX";
    root = std::filesystem::canonical(::mkdtemp(tmpl)).string();
    for (const char* dir : {"DATA", "DATA/SUB", "Apps"}) std::filesystem::create_directories(root + "/" + dir);
    // The names mix upper and lower case to show that matching a pattern ignores it.
    for (const char* f : {"b.txt", "A.TXT", "notes.doc", "DATA/REPORT.TXT"}) std::ofstream(root + "/" + f) << "x";
    pc::MachineConfig config;
    // Drives are listed in one of the results, so any already in the configuration must go first.
    config.drives.clear();
    config.drives['C'] = root;
    config.drives['D'] = root + "/DATA";
    config.current_drive = 'C';
    dos::init(config, root + "/prog", "");
  }
  void TearDown() override {
    ToolkitTest::TearDown();
    dos::init(pc::MachineConfig{}, "", "");
    // The process leaves the tree before it is deleted. A failure here is ignored and the removal
    // goes ahead.
    if (::chdir("/") != 0) {}
    std::filesystem::remove_all(root);
  }
  // Entries come in list order, so the comparisons check the sorting as well.
  std::vector<std::string> entries(uint16_t id) {
    std::vector<std::string> out;
    for (int i = 0; i < list_count(d, id); ++i) out.push_back(list_entry(d, id, i));
    return out;
  }
  std::string cwd() {
    std::string dir;
    // Drive 0 asks for the current one, while current_drive() counts from 0 for A, so 2 gives "C".
    // The directory comes without a leading backslash and is empty at the root, which gives "C:\".
    dos::current_directory(0, dir);
    return std::string(1, char('A' + dos::current_drive())) + ":\\" + dir;
  }
};

TEST_F(FilesTest, FileListHoldsTheMatchingPlainNames) {
  ASSERT_TRUE(fill_directory_list(d, "*.TXT", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_EQ(entries(ID_FILES), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(control_text(d, ID_PATH), "C:\\");
  ASSERT_TRUE(fill_directory_list(d, "*.*", ID_FILES, 0, ListKind::Files));
  EXPECT_EQ(entries(ID_FILES).size(), 3u) << "directories are not files";
}

TEST_F(FilesTest, DirectoryListHasSubdirectoriesThenDrives) {
  ASSERT_TRUE(fill_directory_list(d, "*.*", ID_DRIVE, 0, ListKind::Directories));
  EXPECT_EQ(entries(ID_DRIVE), (std::vector<std::string>{"[Apps]", "[DATA]", "[C:]", "[D:]"}));
}

// The steps depend on each other: a successful fill changes the current drive and directory, and
// the next relative specification starts from there. "..\*.*" goes from DATA to the root, and
// "DATA\" goes back down.
TEST_F(FilesTest, FillingFromASpecificationMovesToItsDirectory) {
  ASSERT_TRUE(fill_directory_list(d, "C:\\DATA\\*.TXT", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_EQ(entries(ID_FILES), std::vector<std::string>{"REPORT.TXT"});
  EXPECT_EQ(control_text(d, ID_PATH), "C:\\DATA\\");
  EXPECT_EQ(cwd(), "C:\\DATA");
  ASSERT_TRUE(fill_directory_list(d, "*.*", ID_DRIVE, 0, ListKind::Directories));
  EXPECT_EQ(entries(ID_DRIVE).front(), "[..]") << "the way back up";
  ASSERT_TRUE(fill_directory_list(d, "..\\*.*", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_EQ(control_text(d, ID_PATH), "C:\\");
  ASSERT_TRUE(fill_directory_list(d, "DATA\\", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_EQ(control_text(d, ID_PATH), "C:\\DATA\\") << "a directory name ending in a backslash";
  ASSERT_TRUE(fill_directory_list(d, "D:*.*", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_EQ(control_text(d, ID_PATH), "D:\\");
  EXPECT_EQ(entries(ID_FILES), std::vector<std::string>{"REPORT.TXT"});
}

// One path is missing on a drive that exists, the other names a drive that is not set up. Both
// fail without asking, and the list still holds what the first call put there.
TEST_F(FilesTest, AMissingDirectoryLeavesListsAndDirectoryAlone) {
  ASSERT_TRUE(fill_directory_list(d, "*.TXT", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_FALSE(fill_directory_list(d, "C:\\NOWHERE\\*.*", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_FALSE(fill_directory_list(d, "Q:*.*", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_EQ(entries(ID_FILES), (std::vector<std::string>{"A.TXT", "b.txt"}));
  EXPECT_EQ(cwd(), "C:\\");
}

TEST_F(FilesTest, ADriveThatCannotBeReadAsksOkRetriesAndCancelGivesUp) {
  pc::MachineConfig config;
  config.drives.clear();
  config.drives['C'] = root;
  // Unlike drive Q above, E is set up but its directory is missing, and that brings up the
  // question.
  config.drives['E'] = root + "/LATER";  // nothing there yet
  config.current_drive = 'C';
  dos::init(config, root + "/prog", "");
  ASSERT_TRUE(fill_directory_list(d, "*.TXT", ID_FILES, ID_PATH, ListKind::Files));

  int boxes = 0;
  // The phase queues itself once more, so it answers two boxes. OK in the first one retries and
  // fails again. In the second the directory is made before Enter is queued, so that retry
  // succeeds.
  std::function<void()> answer = [&] {
    ASSERT_TRUE(screen_has("Error accessing drive E")) << dump(host);
    ++boxes;
    if (boxes == 2) {  // the drive becomes readable: OK now finds it
      std::filesystem::create_directories(root + "/LATER");
      std::ofstream(root + "/LATER/LATE.TXT") << "x";
    }
    host.key(key::kEnter);  // OK
    if (boxes < 2) phases.push_back(answer);
  };
  phases.push_back(answer);
  ASSERT_TRUE(fill_directory_list(d, "E:*.*", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_EQ(boxes, 2);
  EXPECT_EQ(entries(ID_FILES), std::vector<std::string>{"LATE.TXT"});
  EXPECT_EQ(control_text(d, ID_PATH), "E:\\");

  // The successful fill left E current. Going back to C (drive 2) lets the last check show that a
  // cancelled call does not change the drive.
  dos::set_current_drive(2);
  std::filesystem::remove_all(root + "/LATER");
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("Error accessing drive E"));
    host.key(key::kTab);  // Cancel
    host.key(key::kEnter);
  });
  EXPECT_FALSE(fill_directory_list(d, "E:*.*", ID_FILES, ID_PATH, ListKind::Files));
  EXPECT_EQ(entries(ID_FILES), std::vector<std::string>{"LATE.TXT"}) << "the lists stay";
  EXPECT_EQ(cwd(), "C:\\");
}

// Starting in DATA, a bare pattern gets that directory and ".." resolves to the root. A drive
// alone gets "*.*" as its pattern, and a directory that does not exist makes the call fail.
TEST_F(FilesTest, CompletePathFillsInTheCurrentDriveAndDirectory) {
  dos::change_directory("\\DATA");
  std::string dir, pattern;
  ASSERT_TRUE(complete_path("*.TXT", dir, pattern));
  EXPECT_EQ(dir, "C:\\DATA\\");
  EXPECT_EQ(pattern, "C:\\DATA\\*.TXT");
  ASSERT_TRUE(complete_path("..\\*.doc", dir, pattern));
  EXPECT_EQ(dir, "C:\\");
  EXPECT_EQ(pattern, "C:\\*.doc");
  ASSERT_TRUE(complete_path("D:", dir, pattern));
  EXPECT_EQ(pattern, "D:\\*.*");
  EXPECT_FALSE(complete_path("C:\\NOWHERE\\x", dir, pattern));
}

}  // namespace
}  // namespace tk::testing
