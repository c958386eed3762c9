#include "platform/session/pty_screen.h"

#include <gtest/gtest.h>

#include "platform/screen/pc_keys.h"

namespace session {
namespace {

class PtyScreenTest : public ::testing::Test {
 protected:
  screen::TextScreen cells;
  std::string replies;
  PtyScreen pty{cells, 80, 25, [this](std::string_view b) { replies.append(b); }};

  std::string row_text(int row, int cols) {
    std::string out;
    for (int c = 0; c < cols; ++c) out += char(cells.at(c, row).ch);
    return out;
  }
  std::string key(const char* name, uint8_t modifiers = 0) {
    return pty.encode_key(screen::press(*screen::find_key(name), modifiers));
  }
};

TEST_F(PtyScreenTest, TextBecomesCp437CellsWithTheCursorAfterIt) {
  pty.feed("hello\r\n\xe2\x94\x80\xe2\x95\x90 caf\xc3\xa9 \xe4\xb8\x80");  // ─═ café 一
  EXPECT_EQ(row_text(0, 6), "hello ");
  EXPECT_EQ(row_text(1, 9), "\xc4\xcd caf\x82 ?");
  EXPECT_EQ(cells.at(0, 0).attr, 0x07);
  EXPECT_EQ(cells.cursor_col(), 10);  // the wide glyph takes two columns
  EXPECT_EQ(cells.cursor_row(), 1);
}

TEST_F(PtyScreenTest, ACharacterSplitBetweenReadsShowsWhole) {
  pty.feed("caf\xc3");
  pty.feed("\xa9 \xe2\x94");
  pty.feed("\x80!");
  EXPECT_EQ(row_text(0, 7), "caf\x82 \xc4!");
}

TEST_F(PtyScreenTest, RenditionsBecomePcAttributes) {
  struct Case {
    const char* output;
    uint8_t attr;
  } cases[] = {
      {"\x1b[0mA", 0x07},        {"\x1b[0;1mA", 0x0F},        {"\x1b[0;31mA", 0x04},
      {"\x1b[0;1;31mA", 0x0C},   {"\x1b[0;1;31;22mA", 0x04},  {"\x1b[0;94;42mA", 0x29},
      {"\x1b[0;7mA", 0x70},      {"\x1b[0;34;47;7mA", 0x17},  {"\x1b[0;38;5;203mA", 0x0C},
      {"\x1b[0;38;2;0;0;170mA", 0x01}, {"\x1b[0;5mA", 0x87},
  };
  for (const Case& c : cases) {
    pty.feed("\x1b[H");
    pty.feed(c.output);
    EXPECT_EQ(cells.at(0, 0).attr, c.attr) << c.output + 1;
  }
}

// libvterm 0.1.4 writes past its arguments on more than 16: the rest are dropped.
TEST_F(PtyScreenTest, ASequenceWithTooManyParametersIsTakenWithoutHarm) {
  std::string many = "\x1b[";
  for (int i = 0; i < 40; ++i) many += "1;";
  pty.feed(many + "31mX\x1b[0;32mY");
  EXPECT_EQ(row_text(0, 3), "XY ");
  EXPECT_EQ(cells.at(0, 0).attr, 0x0F);  // bold from the first sixteen, not the red after
  EXPECT_EQ(cells.at(1, 0).attr, 0x02);
}

TEST_F(PtyScreenTest, ErasingKeepsTheBackgroundButNotReverse) {
  pty.feed("\x1b[44m\x1b[2K\x1b[0m\r\n\x1b[7m\x1b[2K\x1b[0m");
  EXPECT_EQ(cells.at(40, 0).attr, 0x17);
  EXPECT_EQ(cells.at(40, 1).attr, 0x07);  // libvterm 0.1.4 would keep the pen's reverse
}

TEST_F(PtyScreenTest, ScrollingMovesTheRowsUp) {
  for (int i = 0; i < 26; ++i) pty.feed("line " + std::to_string(i) + "\r\n");
  EXPECT_EQ(row_text(0, 6), "line 2");
  EXPECT_EQ(row_text(23, 7), "line 25");
  EXPECT_EQ(row_text(24, 4), "    ");
}

// A flood of lines fed at once may skip what scrolls off; the screen must come out as
// when the same output arrives in small reads, which never skip.
TEST(PtyScreenFlood, LeavesTheScreenAsWhenFedInSmallReads) {
  auto lines = [](int count, const std::string& text, const char* end = "\r\n") {
    std::string out;
    for (int i = 0; i < count; ++i) out += "Line " + std::to_string(i) + ": " + text + end;
    return out;
  };
  const std::string plain = lines(300, "the quick brown fox");
  struct Case {
    const char* what;
    std::string before, flood;
  } cases[] = {
      {"plain lines", "", plain},
      {"a coloured pen fills the scrolled-in rows", "\x1b[44m", plain},
      {"lines that wrap", "", lines(200, std::string(190, 'w'))},
      {"a scrolling region", "\x1b[5;20r", plain},
      {"a scrolling region reset", "\x1b[5;20r\x1b[r\x1b[3;1H", plain},
      {"insert mode", "\x1b[4h", plain},
      {"a sequence split before the flood", "\x1b[1;3", "1m" + plain},
      {"inside a title string", "\x1b]0;title ", plain + "\x07" + plain},
      {"tabs and wide text on the alternate screen", "\x1b[?1049h", lines(100, "a\tb caf\xc3\xa9 \xe4\xb8\x80")},
      {"line feeds without carriage returns", "", lines(200, "stairs", "\n")},
      {"the cursor in mid-line", "\x1b[10;30Habc", plain},
      {"a bell and an escape among the lines", "", lines(100, "x") + "\a\x1b[31m" + lines(100, "y")},
      {"a scrolling region set among the lines", "", lines(3, "x") + "\x1b[5;20r" + std::string(60, '\n')},
  };
  for (const Case& c : cases) {
    screen::TextScreen whole, pieces;
    PtyScreen a(whole, 80, 25, nullptr), b(pieces, 80, 25, nullptr);
    a.feed(c.before);
    b.feed(c.before);
    a.feed(c.flood);
    for (size_t at = 0; at < c.flood.size(); at += 7) b.feed(std::string_view(c.flood).substr(at, 7));
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col)
        ASSERT_TRUE(whole.at(col, row) == pieces.at(col, row)) << c.what << " at " << col << "," << row;
    EXPECT_EQ(whole.cursor_col(), pieces.cursor_col()) << c.what;
    EXPECT_EQ(whole.cursor_row(), pieces.cursor_row()) << c.what;
  }
}

TEST(PtyScreenFlood, SkipsOnlyPlainWholeLinesThatScrollOff) {
  const std::string seven = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\n";
  struct Case {
    std::string output;
    size_t skipped;  // on a screen of two rows: the last five line feeds stay
  } cases[] = {
      {seven, 6},                       // a and b
      {seven + "\x1b[m", 6},
      {"a\r\nb\x1b[m\r\n" + seven, 0},  // the line feeds that scroll it off come after an escape
      {"\x01" + seven, 0},
      {"a\nb\nc\nd\ne\nf\ng\n", 0},      // no line ends at column 0
      {"a\r\nb\r\nc\r\nd\r\ne\r\n", 0},  // too few to scroll everything off
  };
  for (const Case& c : cases) EXPECT_EQ(scrolled_off_prefix(c.output, 2), c.skipped) << c.output;
}

TEST_F(PtyScreenTest, CursorKeysFollowTheProgramsCursorKeyMode) {
  EXPECT_EQ(key("Up"), "\x1b[A");
  EXPECT_EQ(key("Up", screen::kCtrl), "\x1b[1;5A");
  pty.feed("\x1b[?1h");
  EXPECT_EQ(key("Up"), "\x1bOA");
  EXPECT_EQ(key("a", screen::kCtrl), "\x01");
}

TEST_F(PtyScreenTest, KeyReportModesFollowTheProgramsRequests) {
  pty.feed("\x1b[?u");
  EXPECT_EQ(replies, "\x1b[?0u");
  replies.clear();
  pty.feed("\x1b[>31u\x1b[?u");  // asks for everything, gets what is supported
  EXPECT_EQ(replies, "\x1b[?11u");
  EXPECT_EQ(key(".", screen::kCtrl), "\x1b[46;5u");
  pty.feed("\x1b[?1049h");  // the alternate screen keeps flags of its own
  EXPECT_TRUE(pty.alternate_screen());
  EXPECT_EQ(pty.key_modes().kitty_flags, 0u);
  pty.feed("\x1b[?1049l\x1b[<");  // split across two reads
  pty.feed("u");
  EXPECT_FALSE(pty.alternate_screen());
  EXPECT_EQ(pty.key_modes().kitty_flags, 0u);
  pty.feed("\x1b[=3;1u");
  EXPECT_EQ(pty.key_modes().kitty_flags, 3u);
  pty.feed("\x1b[=2;3u");
  EXPECT_EQ(pty.key_modes().kitty_flags, 1u);
  pty.feed("\x1b[=1;3u");
  pty.feed("\x1b[>4;2m");
  EXPECT_EQ(pty.key_modes().modify_other_keys, 2);
  EXPECT_EQ(key(".", screen::kCtrl), "\x1b[27;5;46~");
  pty.feed("\x1b[>4m");
  EXPECT_EQ(pty.key_modes().modify_other_keys, 0);
}

TEST_F(PtyScreenTest, AnswersQueriesAndCountsBells) {
  pty.feed("\x1b[5n");
  EXPECT_EQ(replies, "\x1b[0n");
  pty.feed("\a\a");
  EXPECT_EQ(pty.take_bells(), 2);
  EXPECT_EQ(pty.take_bells(), 0);
}

TEST_F(PtyScreenTest, HiddenCursorAndResize) {
  pty.feed("\x1b[?25l");
  EXPECT_FALSE(pty.cursor_visible());
  EXPECT_FALSE(cells.cursor_shape().visible);
  pty.feed("\x1b[?25h");
  EXPECT_TRUE(pty.cursor_visible());
  pty.feed("\x1b[25;1Hbottom");
  pty.resize(80, 50);
  EXPECT_EQ(cells.rows(), 50);
  pty.feed("\x1b[50;1Hlast");
  EXPECT_EQ(row_text(49, 4), "last");
}

TEST_F(PtyScreenTest, MouseReportsOnlyWhenTheProgramAskedForThem) {
  screen::MouseEvent press{screen::MouseEvent::Action::Press, screen::MouseEvent::Button::Left, 4, 2};
  EXPECT_EQ(pty.encode_mouse(press), "");
  pty.feed("\x1b[?1000h\x1b[?1006h");
  EXPECT_TRUE(pty.wants_mouse());
  EXPECT_EQ(pty.encode_mouse(press), "\x1b[<0;5;3M");
  press.action = screen::MouseEvent::Action::Release;
  EXPECT_EQ(pty.encode_mouse(press), "\x1b[<0;5;3m");
}

TEST_F(PtyScreenTest, ARepeatBeforeAnyCharacterIsHarmless) {
  pty.feed("\x03\x1b[1b\x1b[H\x1b[3bx\x1b[2b");
  EXPECT_EQ(row_text(0, 7), "   xxx ");  // the blank it was given, then x and two more
  EXPECT_EQ(cells.at(0, 1).attr, 0x07);
}

TEST(PcColours, NearestOfTheSixteen) {
  EXPECT_EQ(pc_colour_of_index(1), 4);    // ANSI red is PC red
  EXPECT_EQ(pc_colour_of_index(12), 9);   // bright blue
  EXPECT_EQ(pc_colour_of_index(196), 4);  // ff0000: nearer the PC's red than its bright red
  EXPECT_EQ(pc_colour_of_index(203), 12); // ff5f5f
  EXPECT_EQ(pc_colour_of_index(232), 0);  // near black
  EXPECT_EQ(pc_colour_of_index(255), 15); // near white
  EXPECT_EQ(pc_colour_of_rgb(170, 85, 0), 6);
}

}  // namespace
}  // namespace session
