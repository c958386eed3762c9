// Loading the settings from the program files, saving them back, and abandoning:
// the real binary on files made by progfiles.
#include <gtest/gtest.h>

#include "qdsetup/tests/harness.h"

namespace {

using namespace qdsetup_test;

// Overwrites in place and never makes the string longer, so the whole range from `at` must already
// exist.
void patch(std::string& bytes, size_t at, std::initializer_list<uint8_t> values) {
  for (uint8_t v : values) bytes[at++] = char(v);
}

// Low byte first, the order get16 reads.
void put16(std::string& bytes, size_t at, uint16_t v) { patch(bytes, at, {uint8_t(v), uint8_t(v >> 8)}); }

// Each case breaks one link in the chain that leads to the settings: the file itself, the pointer
// in its last two bytes, the signature 42 bytes into the block, the word at 60 that leads to the
// INT instruction, and the opcode just before the operand.
TEST(LoadHostSettings, RefusesUnusableHostProgramWithItsNotice) {
  struct Case {
    const char* what;
    void (*damage)(std::string& rezozo);  // nullptr: no REZOZO.EXE at all
    const char* notice;
  } cases[] = {
      {"missing", nullptr, "REZOZO.EXE must be in the current directory"},
      {"empty", [](std::string& f) { f.clear(); }, "error reading file REZOZO.EXE (2)"},
      {"one byte", [](std::string& f) { f.resize(1); }, "error reading file REZOZO.EXE (2)"},
      {"pointer before the start", [](std::string& f) { put16(f, f.size() - 2, 0x7FFF); },
       "error reading file REZOZO.EXE (3)"},
      {"pointer past the end", [](std::string& f) { put16(f, f.size() - 2, 0xFF00); },
       "error reading file REZOZO.EXE (3)"},
      {"block over the pointer", [](std::string& f) { put16(f, f.size() - 2, 0x0080); },
       "error reading file REZOZO.EXE (3)"},
      {"no signature", [](std::string& f) { put16(f, kBlockAt + 42, 4322); },
       "REZOZO.EXE has been corrupted (no flag)"},
      {"no INT opcode", [](std::string& f) { f[kOperandAt - 1] = char(0x90); },
       "REZOZO.EXE has been corrupted (no INT instruction)"},
      {"INT before the start", [](std::string& f) { put16(f, kBlockAt + 60, 0xFD00); },
       "error reading file REZOZO.EXE (4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drive d;
    d.make_programs();
    if (c.damage) {
      std::string bytes = read_file(d.file("REZOZO.EXE"));
      c.damage(bytes);
      write_file(d.file("REZOZO.EXE"), bytes);
      // Rewriting gave the file a new time. Taking that of DEVOZU.EXE puts the two back in step,
      // so the damage is what sets this file apart.
      fs::last_write_time(d.file("REZOZO.EXE"), fs::last_write_time(d.file("DEVOZU.EXE")));
    } else {
      fs::remove(d.file("REZOZO.EXE"));
    }
    // Taken after the damage, so the comparison shows that the refused run wrote nothing.
    auto before = d.snapshot();
    Result r = d.run(kEsc);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, c.notice);
    const Screen* notice = r.first_with("Setup Notice:");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(text_at(*notice, 3, 2, 23), " Quendal  Setup Notice:");
    EXPECT_EQ(text_at(*notice, 54, 4, 24), "Press <ESC> to continue:");
    EXPECT_EQ(text_at(*notice, 1, 5, 3), "###");  // the frame's bottom line
    EXPECT_NE(r.last().header.find("cursor=0,24"), std::string::npos) << r.last().header;
    EXPECT_EQ(d.snapshot(), before);
  }
}

// The x and the q are ignored while the notice is up; Esc ends the run, and the notice is printed
// once.
TEST(LoadHostSettings, NoticeWaitsForEscOnly) {
  Drive d;
  d.make_programs("--skip REZOZO.EXE");
  Result r = d.run("x\nq\n\x1b\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "REZOZO.EXE must be in the current directory");
}

// The edits of B, C, D and A, then S: every changed byte where it belongs and every
// other byte of every file as it was, dates included.
TEST(SaveAllSettings, WritesBlockOperandAndEveryTrailer) {
  Drive d;
  d.make_programs("--password s3cret");
  // Flags in the host block that differ from the trailers', to see them copied.
  std::string rezozo = read_file(d.file("REZOZO.EXE"));
  patch(rezozo, kBlockAt + 78, {0});      // link_modem
  patch(rezozo, kBlockAt + 79, {0});      // flow_cts
  patch(rezozo, kBlockAt + 81, {7});      // flow_xon
  write_file(d.file("REZOZO.EXE"), rezozo);
  // Makes the other programs anew without the password and leaves the edited REZOZO.EXE alone, so
  // flags and password now differ between host and trailers.
  d.make_programs("--skip REZOZO.EXE");
  fs::last_write_time(d.file("REZOZO.EXE"), fs::last_write_time(d.file("DEVOZU.EXE")));
  auto times_before = d.snapshot();
  std::vector<std::string> trailers_before;
  for (const char* name : kTrailerPrograms) trailers_before.push_back(read_file(d.file(name)));

  // B is typed with trailing blanks, which must not be stored; 19200 gives divisor 115200 / 19200
  // = 6; port 2 is 0x2F8 with vector 0x0B.
  Result r = d.run("b\nATZ\\D1000.\\r   \nc\n\\rATDP %s\\r\nd\n19200\na\n2\n0\ns\n");
  ASSERT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out, "");

  std::string expected = rezozo;
  // The block holds seven port addresses in a row, one for each register from the base on: 0x2F8
  // to 0x2FE.
  for (int k = 0; k < 7; ++k) put16(expected, kBlockAt + 44 + 2 * k, uint16_t(0x2F8 + k));
  put16(expected, kBlockAt + 74, 6);
  patch(expected, kBlockAt + 76, {0x0B});
  patch(expected, kBlockAt + 170, {'A', 'T', 'Z', 0xFD, 18, '\r', 0});
  // The vector is stored twice, in the block and as the operand of the INT instruction, and the
  // two must agree.
  patch(expected, kOperandAt, {0x0B});
  // Comparing the whole file also proves that the password and all other bytes were left alone.
  EXPECT_EQ(read_file(d.file("REZOZO.EXE")), expected);

  for (size_t i = 0; i < 7; ++i) {
    SCOPED_TRACE(kTrailerPrograms[i]);
    std::string want = trailers_before[i];
    size_t t = want.size() - 150;
    for (int k = 0; k < 7; ++k) put16(want, t + 2 + 2 * k, uint16_t(0x2F8 + k));
    // Vector, then the three flags patched into the host block at 78, 79 and 81; the byte at 80
    // has no counterpart among them.
    patch(want, t + 16, {0x0B, 0, 0, 7});
    put16(want, t + 20, 6);
    // Only the first program, VERUDE.EXE, receives the dialling string; the other trailers keep
    // their bytes from 22 on.
    if (i == 0) patch(want, t + 22, {'\r', 'A', 'T', 'D', 'P', ' ', '%', 's', '\r', 0});
    EXPECT_EQ(read_file(d.file(kTrailerPrograms[i])), want);
  }
  auto times_after = d.snapshot();
  ASSERT_EQ(times_after.size(), times_before.size());
  for (size_t i = 0; i < times_after.size(); ++i)
    EXPECT_EQ(times_after[i].second, times_before[i].second) << times_after[i].first.substr(0, 12);
}

TEST(SaveAllSettings, DamagedOrMissingSiblingsDoNotStopTheRest) {
  Drive d;
  // Starts on COM2 so that choosing COM1 below changes every file that can be saved.
  d.make_programs("--port 2F8 --vector 0B");
  fs::remove(d.file("DIVORI.EXE"));
  std::string rorezi = read_file(d.file("ROREZI.EXE"));
  rorezi[rorezi.size() - 150] ^= 1;  // signature
  write_file(d.file("ROREZI.EXE"), rorezi);
  // One byte less than the 150 of a trailer, the longest file that must still be refused.
  write_file(d.file("VEZUDO.EXE"), std::string(149, 'x'));  // shorter than a trailer
  std::string vezudo = read_file(d.file("VEZUDO.EXE"));

  // One Esc for each of the three notices, which come in the order the programs are saved.
  Result r = d.run("a\n1\n0\ns\n" + kEsc + kEsc + kEsc);
  // An unreadable or missing sibling does not count as a failed run; a failed write does, as the
  // next test shows.
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "error reading file VEZUDO.EXE"
            "ROREZI.EXE has been corrupted"
            "DIVORI.EXE is not in current directory");
  EXPECT_EQ(read_file(d.file("ROREZI.EXE")), rorezi);
  EXPECT_EQ(read_file(d.file("VEZUDO.EXE")), vezudo);
  EXPECT_FALSE(fs::exists(d.file("DIVORI.EXE")));
  for (const char* name : {"VERUDE.EXE", "DEVOZU.EXE", "VOZAVIVU.EXE", "VOZAVI.EXE"}) {
    std::string f = read_file(d.file(name));
    // 148 bytes before the end is the first port word, trailer offset 2; 134 before the end is the
    // vector, offset 16.
    EXPECT_EQ(get16(f, f.size() - 148), 0x3F8) << name;
    EXPECT_EQ(uint8_t(f[f.size() - 134]), 0x0C) << name;
  }
}

TEST(SaveAllSettings, AFileThatCannotBeWrittenIsSaidAndTheSetupEndsWithOne) {
  Drive d;
  d.make_programs("--port 2F8 --vector 0B");
  // No file may grow past the dialler's size, the smallest: only its trailer fits.
  d.max_file_size = long(fs::file_size(d.file("VERUDE.EXE")));
  const std::string vozavi = read_file(d.file("VOZAVI.EXE"));
  std::string input = "a\n1\n0\ns\n";
  // Seven notices are due: the host program and six of the seven trailer programs are too large
  // for the limit.
  for (int i = 0; i < 7; ++i) input += kEsc;
  Result r = d.run(input);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "error writing file REZOZO.EXE"
            "error writing file DEVOZU.EXE"
            "error writing file VEZUDO.EXE"
            "error writing file ROREZI.EXE"
            "error writing file VOZAVIVU.EXE"
            "error writing file DIVORI.EXE"
            "error writing file VOZAVI.EXE");
  const std::string verude = read_file(d.file("VERUDE.EXE"));
  EXPECT_EQ(get16(verude, verude.size() - 148), 0x3F8) << "what fits is still written";
  // A failed write must leave the old content whole, not a shortened file.
  EXPECT_EQ(read_file(d.file("VOZAVI.EXE")), vozavi);
}

// The setup goes on with the dialling string the trailer buffer holds: nothing when
// the dialler could not be read (so the default), the bytes read when only its
// signature is wrong.
TEST(LoadHostSettings, MissingOrDamagedDiallerStillLetsTheSetupRun) {
  struct Case {
    const char* what;
    void (*damage)(const Drive&);
    const char* notice;
    const char* shown;
  } cases[] = {
      {"missing", [](const Drive& d) { fs::remove(d.file("VERUDE.EXE")); },
       "VERUDE.EXE is not in current directory", "\"\\rATDT %s\\r\")"},
      {"short", [](const Drive& d) { write_file(d.file("VERUDE.EXE"), "MZ"); },
       "error reading file VERUDE.EXE", "\"\\rATDT %s\\r\")"},
      {"corrupted",
       [](const Drive& d) {
         std::string f = read_file(d.file("VERUDE.EXE"));
         // Clears the second byte of the trailer's signature and leaves the dialling string
         // intact.
         f[f.size() - 149] = 0;
         write_file(d.file("VERUDE.EXE"), f);
       },
       "VERUDE.EXE has been corrupted", "\"ATDP%s\")     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drive d;
    d.make_programs("--dial ATDP%s");
    c.damage(d);
    Result r = d.run(kEsc + "q\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, c.notice);
    ASSERT_FALSE(r.screens.empty());
    // Fourteen cells are just the width of the default with its quotes and bracket; the shorter
    // ATDP%s is followed by five blanks.
    EXPECT_EQ(text_at(r.last(), 9, 9, 14), c.shown);
  }
}

TEST(Abandon, WritesNothing) {
  // The first input edits three settings and leaves with Q; the second leaves with Esc at the
  // menu, which abandons the changes just as Q does.
  for (const std::string input : {"b\nXYZ\nd\n300\na\n2\n0\nq\n", "d\n1200\n\x1b\n"}) {
    Drive d;
    d.make_programs();
    auto before = d.snapshot();
    Result r = d.run(input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(d.snapshot(), before);
    EXPECT_NE(r.last().header.find("cursor=0,24"), std::string::npos);
  }
}

}  // namespace
