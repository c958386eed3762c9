// A document's file on the real binary: what is read is what is written back, byte for
// byte, line ends, last line break, bytes after a Ctrl-Z and UTF-8 included; and what
// cannot be a document is refused with a message, the session going on.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "harness.h"

namespace corvanda_test {
namespace {

TEST(CorvandaDocumentFiles, SavingGivesBackTheBytesItRead) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string keys;      // after the document opened, before Alt+V
    std::string expected;  // empty: the bytes as read
  } cases[] = {
      {"dos", "one\r\ntwo\r\n", "", ""},
      {"no last break", "one\r\ntwo", "", ""},
      {"linux", "#!/bin/sh\necho hi\n", "", ""},
      {"linux, a line added", "#!/bin/sh\necho hi\n", "Ctrl+End Enter \"echo bye\"",
       "#!/bin/sh\necho hi\necho bye\n"},
      {"dos, a line added", "one\r\ntwo\r\n", "Ctrl+End Enter \"three\"", "one\r\ntwo\r\nthree\r\n"},
      {"cr only", "one\rtwo\r", "Ctrl+End Enter \"3\"", "one\rtwo\r3\r"},
      {"mixed", "one\r\ntwo\nthree\r\n", "", ""},
      {"lone cr", "a\rb\r\nc\r\n", "", ""},
      {"high bytes, tabs, controls", std::string("\x80\xff\tx\x01\x7f\xe9\r\n", 9), "", ""},
      {"nul", std::string("a\0b\r\n", 5), "", ""},
      {"ctrl-z tail", std::string("text\r\n\x1atail\0\xff", 14), "\"new \"",
       std::string("new text\r\n\x1atail\0\xff", 18)},
      {"utf-8", "caf\xc3\xa9 \xe2\x94\x82\n", "End \"\xc3\xbc\"", "caf\xc3\xa9 \xe2\x94\x82\xc3\xbc\n"},
      {"utf-8 outside the code page", "\xe2\x82\xac 5\n", "", ""},
      {"invalid utf-8", "caf\xc3(\n", "", ""},
      {"empty", "", "", ""},
      {"a line of 300,000 characters", std::string(300000, 'y') + "\n", "End \"!\"",
       std::string(300000, 'y') + "!\n"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write("DOC.TXT", c.bytes);
    Result r = d.run(c.keys + " Alt+V", {"DOC.TXT"});
    EXPECT_EQ(r.status, 125) << c.name << r.err;
    EXPECT_EQ(d.read("DOC.TXT"), c.expected.empty() ? c.bytes : c.expected) << c.name;
  }
}

TEST(CorvandaDocumentFiles, Utf8DocumentsShowTheirCharactersAndSayWhichTheyAre) {
  struct Case {
    std::string bytes;
    const char* shown;
    bool utf8;
  } cases[] = {
      {"caf\xc3\xa9 \xe2\x94\x82\n", "café │", true},
      {"caf\x82\r\n", "café", false},                 // code page 437 already
      {"\xe2\x82\xac 5\n", "Γé¼ 5", false},           // € is not in the code page
      {"a\x1a" "caf\xc3\xa9\n", "a", false},          // the text ends at the Ctrl-Z
  };
  for (const Case& c : cases) {
    Drive d;
    d.write("DOC.TXT", c.bytes);
    Result r = d.run("", {"DOC.TXT"});
    ASSERT_FALSE(r.screens.empty()) << c.shown << r.err;
    EXPECT_TRUE(r.last().contains(c.shown)) << c.shown;
    EXPECT_EQ(r.last().contains("UTF-8"), c.utf8) << c.shown;
    EXPECT_TRUE(r.last().contains("Line:   1  Column:  1")) << c.shown;
  }
}

TEST(CorvandaDocumentFiles, WhatIsNoFileIsRefusedAndTheSessionGoesOn) {
  struct Case {
    std::string keys;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"Alt+F o \"DIR\" Enter", {}, "DIR is not a file"},
      {"Alt+F o \"D:\\\\DEV\\\\ZERO\" Enter", {}, "D:\\DEV\\ZERO is not a file"},
      {"Alt+F o \"HUGE.TXT\" Enter", {}, "Out of memory"},
      {"Alt+F o \"LPT1\" Enter", {}, "LPT1 is not a file"},  // a printer port
      // A file whose reading fails: no part of it passes for the whole.
      {"Alt+F o \"D:\\\\PROC\\\\SELF\\\\MEM\" Enter", {},
       "D:\\PROC\\SELF\\MEM could not be read to its end."},
      {"", {"DIR"}, "DIR is not a file"},
      {"", {"HUGE.TXT"}, "Out of memory"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.mkdir("DIR");
    d.write("NOTES.TXT", "notes\r\n");
    // Larger than any memory; sparse, so it takes no room on the disk.
    d.write("HUGE.TXT", "");
    std::filesystem::resize_file(d.host("HUGE.TXT"), uintmax_t(1) << 40);
    Machine m;
    m.drive_d = "/";
    m.devices = "LPT1 = | false\n";
    // After the refusal the session goes on: another file is edited and saved.
    Result r = d.run(c.keys + " Snap Enter Alt+F o \"NOTES.TXT\" Enter \"more \" Alt+V", c.args, m);
    EXPECT_EQ(r.status, 125) << c.message << r.err;
    EXPECT_NE(r.first_with(c.message), nullptr) << c.message;
    EXPECT_EQ(d.read("NOTES.TXT"), "more notes\r\n") << c.message;
  }
}

TEST(CorvandaDocumentFiles, AnotherUsersFileThatCannotBeWrittenIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "another user's file needs root to make";
  struct Case {
    const char* name;
    unsigned mode;
    const char* typed;  // the document: the file's text when readable, else empty
  } cases[] = {
      {"THEIRS.TXT", 0644, "mine theirs"},
      {"SECRET.TXT", 0600, "mine"},
  };
  for (const Case& c : cases) {
    Drive d;
    d.write(c.name, "theirs\r\n");
    ::chmod(d.host(c.name).c_str(), c.mode);
    Machine m;
    m.as_other_user = true;  // the drive is theirs to write in, the file is not
    Result r = d.run("\"mine \" Alt+V Snap Enter", {c.name}, m);
    EXPECT_EQ(r.status, 125) << c.name << r.err;
    const Screen* failed = r.first_with(std::string(c.name) + " was not saved.");
    ASSERT_NE(failed, nullptr) << c.name << r.err << r.log;
    EXPECT_TRUE(failed->contains("Access denied")) << c.name;
    EXPECT_TRUE(r.last().contains(c.typed)) << c.name << ": the text stays";
    struct stat st;
    ASSERT_EQ(::stat(d.host(c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u) << c.name << ": still root's file";
    EXPECT_EQ(d.read(c.name), "theirs\r\n") << c.name;
  }
}

}  // namespace
}  // namespace corvanda_test
