// The main screen, the modem setting file, the editors and the rate prompt, as a user
// meets them: the real binary with redirected input or a key script.
#include <gtest/gtest.h>

#include "qdsetup/tests/harness.h"

namespace {

using namespace qdsetup_test;


// Reads the file back from the drive, so it reports what a save wrote and not what a screen
// showed. The string starts 170 bytes into the block, at 0x600 + 170 = 0x6AA, and going through
// c_str() ends it at its zero byte, so older bytes behind the terminator do not count.
std::string modem_init(const Drive& d) {
  std::string f = read_file(d.file("REZOZO.EXE"));
  return std::string(f.c_str() + kBlockAt + 170);
}

// The divisor is a 16-bit word, low byte first, 74 bytes into the block. get16 does not check the
// range, so the file must reach that far.
uint16_t divisor(const Drive& d) { return get16(read_file(d.file("REZOZO.EXE")), kBlockAt + 74); }

// Q ends the run at once, so the first screen is the main menu with the values progfiles stored.
TEST(MainScreen, ShowsEveryLineAtItsPlace) {
  Drive d;
  d.make_programs();
  Result r = d.run("q\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const Screen& s = r.screens.front();
  // text_at turns the frame's line characters into '#', which makes this row 1 + 78 + 1 = 80
  // cells.
  EXPECT_EQ(row_text(s, 1), "#" + std::string(78, '#') + "#");
  EXPECT_EQ(row_text(s, 2), "# Quendal  5.10   Simplified Setup" + std::string(45, ' ') + "#");
  // The text starts in column 6 and has 38 characters; with 36 blanks it reaches column 79, which
  // leaves the frame in column 80.
  EXPECT_AT(s, 6, 5, "A. Select serial port (currently COM1)" + std::string(36, ' ') + "#");
  EXPECT_AT(s, 6, 6, "B. Change modem initialization string (currently:");
  EXPECT_AT(s, 9, 7, "\"ATZ\\r\") ");
  EXPECT_AT(s, 6, 8, "C. Change modem dialling format string (currently:");
  EXPECT_AT(s, 9, 9, "\"\\rATDT %s\\r\") ");
  EXPECT_AT(s, 6, 10, "D. Select maximum \"baud\" rate (currently 9600)");
  EXPECT_AT(s, 6, 11, "H. Create consistent .QD file (eg. QD.QD or REZOZO.QD.  Do it!)");
  EXPECT_AT(s, 6, 12, "Q. Abandon changes");
  EXPECT_AT(s, 6, 13, "S. Save changes and leave installation program");
  EXPECT_AT(s, 6, 15, "Selection: ");
  EXPECT_EQ(row_text(s, 24), "## Ver. 1.01 " + std::string(66, '#') + "#");
  // The header counts the cursor from 0, the helpers count from 1. "Selection: " fills columns 6
  // to 16 of row 15, so the cursor waits in column 17, which is 16,14 here.
  EXPECT_NE(s.header.find("cursor=16,14"), std::string::npos) << s.header;
  EXPECT_EQ(row_text(s, 25), "");
}

// `qdsetup < answers > file`: without a screen log the last screen is the output, as
// plain text without trailing blanks.
TEST(MainScreen, WithoutAScreenLogTheLastScreenGoesToStandardOutput) {
  Drive d;
  d.make_programs();
  // Drive::run always names a screen log, so this test writes its own machine file and starts the
  // program itself.
  qtest::write_file(d.machine_file(), "[machine]\nclock = virtual\n[drives]\nC = " + d.root + "\n");
  qtest::Command cmd;
  cmd.program = qtest::built_program("qdsetup");
  cmd.cwd = d.root;
  cmd.input = "q\n";
  cmd.env = {{"QUENDAL_MACHINE", d.machine_file()}};
  Result r = qtest::run_program(cmd);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  // Only text closed by a newline becomes a line; a tail without one would be dropped and show up
  // in the count below.
  for (size_t at = 0, nl; (nl = r.out.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(r.out.substr(at, nl - at));
  ASSERT_EQ(lines.size(), 24u) << r.out;  // the empty last row left out
  // This is raw output that has not been through text_at, so the frame appears as its own
  // character instead of '#'.
  EXPECT_EQ(lines[1], "║ Quendal  5.10   Simplified Setup" + std::string(45, ' ') + "║");
  EXPECT_EQ(lines[11], "║    Q. Abandon changes" + std::string(56, ' ') + "║");
  for (const std::string& line : lines) EXPECT_NE(line.back(), ' ') << line;
}

// Each case stores one setting with progfiles and reads how the menu words it. The port's name
// depends on the BIOS table as well as on the address: 0x03F8 is COM1 by default, but with an
// empty table it is shown as 0x03F8/IRQ4. The dialling string AT is shown as the default, while
// ATDT is kept and gets a hint.
TEST(MainScreen, PortAndDiallingStringVariants) {
  struct Case {
    const char* options;
    const char* machine;
    int col, row;
    std::string text;
  } cases[] = {
      {"--port 2F8 --vector 0B", "", 6, 5, "A. Select serial port (currently COM2)"},
      {"--port 2E8 --vector 72", "", 6, 5, "A. Select serial port (currently 0x02E8/IRQ10)"},
      {"--vector 50", "", 6, 5, "A. Select serial port (currently 0x03F8/0x50)"},
      {"", "[bios]\ncom = 0\n", 6, 5, "A. Select serial port (currently 0x03F8/IRQ4)"},
      {"--dial AT", "", 9, 9, "\"\\rATDT %s\\r\")"},
      {"--dial ATDT", "", 9, 9, "\"ATDT\") ('\\rATDT %s\\r' is a good choice)"},
      {"--dial ATDT%s", "", 9, 9, "\"ATDT%s\")"},
      {"--divisor 1", "", 6, 10, "D. Select maximum \"baud\" rate (currently 115200)"},
      {"--modem-init '\\D1000.ATZ\\0x01\\\\'", "", 9, 7, "\"\\D989.ATZ\\0x01\\\\\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    Drive d;
    d.make_programs(c.options);
    Result r = d.run("q\n", c.machine);
    ASSERT_EQ(r.status, 0) << r.err;
    // The text, then blanks up to the frame.
    const Screen& shown = r.screens.front();
    // With 38 characters from column 6 the padding is 80 - 6 - 38 = 36 blanks, then the frame.
    // text_at stops at the end of the row, so asking for 80 cells is harmless. A case's text must
    // end before column 80, or the unsigned subtraction wraps.
    EXPECT_EQ(text_at(shown, c.col, c.row, 80), c.text + std::string(80 - c.col - c.text.size(), ' ') + "#");
  }
}

// A stored string whose display form is wider than the screen stays inside the frame,
// on the main screen and in the editor.
TEST(MainScreen, WideDisplayFormsStayInsideTheFrame) {
  // 69 bytes is the most the string can hold, and each is shown as five characters, so the display
  // form needs 345 columns.
  std::string wide;
  for (int i = 0; i < 69; ++i) wide += "\\0x01";
  Drive d;
  d.make_programs("--modem-init '" + wide + "'");
  // Snap comes while the editor is open; that screen is looked up below with first_with.
  Result r = d.run("", "", "", "b Snap Enter s");
  ASSERT_EQ(r.status, 0) << r.err;
  const Screen& main = r.screens.front();
  EXPECT_AT(main, 9, 7, "\"\\0x01\\0x01");
  EXPECT_AT(main, 80, 7, "#");
  // Text running past the end of row 7 would land here.
  EXPECT_AT(main, 6, 8, "C. Change modem dialling format string");
  const Screen* editor = r.first_with("Edit existing string:");
  ASSERT_NE(editor, nullptr);
  EXPECT_AT(*editor, 80, 5, "#");
  EXPECT_EQ(row_text(*editor, 7), "");
  // Enter without a change stores the same bytes back.
  std::string f = read_file(d.file("REZOZO.EXE"));
  EXPECT_EQ(std::string(f.c_str() + kBlockAt + 170), std::string(69, '\x01'));
}

TEST(MainScreen, EmptiedDiallingStringComesBackAsDefault) {
  Drive d;
  d.make_programs("--dial ATDP%s");
  // ATDP%s has six characters, so six backspaces leave the field empty before Enter.
  Result r = d.run("c\n\b\b\b\b\b\b\ns\n");
  ASSERT_EQ(r.status, 0);
  std::string verude = read_file(d.file("VERUDE.EXE"));
  // The dialling string starts 22 bytes into the 150-byte trailer that ends the file, hence 128
  // bytes before the end.
  EXPECT_EQ(std::string(verude.c_str() + verude.size() - 128), "\rATDT %s\r");
  EXPECT_AT(r.last(), 9, 9, "\"\\rATDT %s\\r\")");
}

// Blanks, line ends and zero bytes at the end of the file are dropped and one \r is added; a line
// end in the middle stays. The limit of 68 characters leaves room for that \r within the 69 the
// program can store.
TEST(ModemSettingFile, ContentBecomesModemInit) {
  // An empty notice means the file is accepted. A refused file leaves the stored ATZ\r as it was.
  struct Case {
    std::string content, stored, notice;
  } cases[] = {
      {"ATZ\r\n", "ATZ\r", ""},
      {"ATZ", "ATZ\r", ""},
      {"ATZ\r\n\r\n\n\n", "ATZ\r", ""},
      {std::string("AT&F E0  \0\0", 11), "AT&F E0\r", ""},
      {"AT&F\nATZ\n", "AT&F\nATZ\r", ""},
      {std::string(68, 'A') + "\n", std::string(68, 'A') + "\r", ""},
      {std::string(69, 'A'), "ATZ\r",
       "The modem setting file MODEM.TXT holds more than 68 characters; not used"},
      // Blank lines do not hide what follows them, and are stripped however many.
      {"ATZ" + std::string(300, '\n') + "X", "ATZ\r",
       "The modem setting file MODEM.TXT holds more than 68 characters; not used"},
      {"ATZ" + std::string(300, ' ') + std::string(300, '\n'), "ATZ\r", ""},
      {std::string("AT\x01\xFE\x80Z", 6), "ATZ\r",
       "The modem setting file MODEM.TXT is not text; it is not used"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    Drive d;
    d.make_programs();
    write_file(d.file("MODEM.TXT"), c.content);
    // An accepted file leads to a notice about the .QD file, answered between two S; a refusal is
    // answered with Esc first, and one S then saves.
    std::string input = c.notice.empty() ? "s\n" + kEsc + "s\n" : kEsc + "s\n";
    Result r = d.run(input, "", "MODEM.TXT");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(modem_init(d), c.stored);
    if (c.notice.empty()) {
      EXPECT_EQ(r.out, "You likely should create a consistent .QD file.");
      ASSERT_FALSE(r.screens.empty());
      EXPECT_AT(r.screens.front(), 40, 24, "( Using modem setup file: MODEM.TXT )##");
    } else {
      EXPECT_EQ(r.out, c.notice);
      // A refused file is not named in the bottom line: the frame runs on where the name would
      // stand.
      EXPECT_AT(r.screens.back(), 40, 24, std::string(20, '#'));
    }
  }
}

// A missing setting file ends the setup with status 1 after its notice, unlike an unusable one,
// which is only ignored.
TEST(ModemSettingFile, MissingFileEndsBeforeTouchingAnyProgram) {
  Drive d;
  d.make_programs();
  auto before = d.snapshot();
  Result r = d.run(kEsc, "", "NOFILE.TXT");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Unable to find config file: NOFILE.TXT");
  // The cursor is left in row 6, counted from 1, not in the bottom row where a run that reached
  // the menu leaves it.
  EXPECT_NE(r.last().header.find("cursor=0,5"), std::string::npos) << r.last().header;
  EXPECT_EQ(d.snapshot(), before);
}

// Console keys through a key script: the first printable key replaces the old text,
// a cursor key first keeps it for editing.
TEST(StringEditor, KeysEditTheDisplayForm) {
  // The editor starts with the five characters ATZ\r and the cursor behind them, and edits are
  // made to that notation, not to the stored bytes. In the fourth case BS removes only the r, Q
  // makes it ATZ\Q, and the unknown escape loses its backslash, giving ATZQ.
  struct Case {
    const char* keys;
    std::string stored;
  } cases[] = {
      {"b \"AT&F\" Enter s", "AT&F"},
      {"b Left Left \"X\" Enter s", "ATZX\r"},
      {"b Left Left Left Left Left Del Enter s", "TZ\r"},
      {"b Left Right Right BS \"Q\" Enter s", "ATZQ"},
      {"b BS BS \"\\\\n\" Enter s", "ATZ\n"},
      {"b \"ATZ\\\\D1000.\" Enter s", "ATZ\xFD\x12"},
      {"b \"AT\\\\D0\" Enter s", "AT\xFD\x01"},
      {"b \"ATZ   \" Enter s", "ATZ"},
      {"b Esc Enter s", "ATZ\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Drive d;
    d.make_programs();
    Result r = d.run("", "", "", c.keys);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(modem_init(d), c.stored);
  }
}

// The typed 1000 ms becomes 18 timer ticks, and the menu shows what those ticks amount to, 989 ms.
TEST(StringEditor, ScreenAndPauseShownBack) {
  Drive d;
  d.make_programs();
  Result r = d.run("", "", "", "b Snap \"\\\\D1000.\" Enter q");
  ASSERT_EQ(r.status, 0) << r.err;
  const Screen* editor = r.first_with("Program Modem Initialization String Selection");
  ASSERT_NE(editor, nullptr);
  EXPECT_AT(*editor, 3, 2, "QUENDAL  Program Modem Initialization String Selection");
  EXPECT_AT(*editor, 3, 4, "Edit existing string:");
  EXPECT_AT(*editor, 3, 5, "ATZ\\r ");
  EXPECT_AT(*editor, 1, 6, "#");
  // ATZ\r fills columns 3 to 7 of row 5, so the cursor stands in column 8, or 7,4 counted from 0.
  EXPECT_NE(editor->header.find("cursor=7,4"), std::string::npos) << editor->header;
  EXPECT_AT(r.last(), 9, 7, "\"\\D989.\")");
}

// A refused string brings a notice and leaves the old one in place, which the S that follows then
// saves. The last case has 35 + 35 = 70 characters, one over the limit.
TEST(StringEditor, RefusesWhatCannotBeStored) {
  struct Case {
    std::string typed, notice;
  } cases[] = {
      {"\\D14039", "A pause can be at most 14038 ms; the string is unchanged"},
      {"\\0x00", "\\0x00 would end the string; it cannot be stored; the string is unchanged"},
      {std::string(35, 'A') + std::string(35, 'B'),
       "At most 69 characters can be stored; the string is unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Drive d;
    d.make_programs();
    Result r = d.run("b\n" + c.typed + "\n" + kEsc + "s\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.notice);
    EXPECT_EQ(modem_init(d), "ATZ\r");
  }
  // 14038 ms is the longest pause one mark holds; trailing blanks go before the
  // length is judged.
  struct Fits {
    // A pause is a tick count in one byte. At 18.2 ticks a second 14038 ms is 255.49 ticks and
    // rounds to 255, while 14039 ms is 255.51 and would need 256.
    std::string typed, stored;
  } fits[] = {
      {"\\D14038", "\xFD\xFF"},
      {std::string(69, 'A') + "   ", std::string(69, 'A')},
  };
  for (const Fits& c : fits) {
    SCOPED_TRACE(c.typed);
    Drive d;
    d.make_programs();
    // No Esc here, as no notice is due: at the menu it would abandon the change before S could
    // save it.
    Result r = d.run("b\n" + c.typed + "\ns\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(modem_init(d), c.stored);
  }
}

// The divisor is 115200 / rate, so 9600 gives 12. 230400 would give one half and is stored as 1; a
// rate of 1 would need 115200, too much for 16 bits. Reading stops at the first character that is
// no digit, so 300x counts as 300. Zero or an emptied field keeps the old divisor.
TEST(RatePrompt, SetsDivisorOrKeepsIt) {
  struct Case {
    std::string typed;
    uint16_t divisor;
    std::string notice;
  } cases[] = {
      {"9600", 12, ""},   {"14400", 8, ""},  {"38400", 3, ""},
      {"57600", 2, ""},   {"115200", 1, ""}, {"230400", 1, ""},
      {"2", 57600, ""},   {"0", 12, ""},     {"\b\b\b\b", 12, ""},
      {"300x", 384, ""},
      {"230401", 12, "A \"baud\" rate must be from 2 to 230400; 230401 is not used"},
      {"1", 12, "A \"baud\" rate must be from 2 to 230400; 1 is not used"},
      {"99999999999", 12, "99999999999 is too large a number; it is unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Drive d;
    d.make_programs();
    // Esc is sent only when a notice waits for it; a spare one would reach the menu and end the
    // run without saving.
    Result r = d.run("d\n" + c.typed + "\n" + (c.notice.empty() ? "" : kEsc) + "s\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.notice);
    EXPECT_EQ(divisor(d), c.divisor);
  }
}

TEST(RatePrompt, Screen) {
  Drive d;
  d.make_programs();
  Result r = d.run("", "", "", "d Snap Enter q");
  // The capital letter matters: line D of the main menu also has the word, but in small letters.
  const Screen* s = r.first_with("Maximum");
  ASSERT_NE(s, nullptr);
  EXPECT_AT(*s, 3, 2, "Quendal   Program Maximum \"Baud\" Rate Selection");
  EXPECT_AT(*s, 3, 4, "Enter \"baud\" rate: 9600 ");
  EXPECT_AT(*s, 1, 5, "#");
  // The prompt and 9600 take 23 cells from column 3, so the cursor is in column 26 of row 4, or
  // 25,3 counted from 0.
  EXPECT_NE(s->header.find("cursor=25,3"), std::string::npos) << s->header;
}

// S is turned down with a notice, Esc closes it and Q leaves. The snapshots compare bytes and
// times, so even rewriting the same content a second later would fail.
TEST(Save, DivisorZeroIsNeverWritten) {
  Drive d;
  d.make_programs("--divisor 0");
  auto before = d.snapshot();
  Result r = d.run("s\n" + kEsc + "q\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Choose a maximum \"baud\" rate (letter D) before saving");
  EXPECT_EQ(d.snapshot(), before);
}

}  // namespace
