/*
 * Checks the headless display's log and the loader for screen contents, using files in a temporary
 * directory. The log tests pass a TextScreen through input_wait, snap, beep and finish in the
 * order a program would, then compare the whole log text. The loader tests write a text file and
 * an attribute file and check either each resulting cell or the exact error message.
 */
#include <gtest/gtest.h>

#include "platform/screen/screen_log.h"
#include "platform/screen/terminal.h"
#include "platform/testing/temp_drive.h"

namespace screen {
namespace {

using qtest::read_file;
using qtest::write_file;

class ScreenLog : public testing::Test {
 protected:
  std::string path(const char* name) const { return drive_.beside(name); }
  qtest::TempDrive drive_{"screen-log-test"};
  // Copied from drive_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  const std::string dir_ = drive_.dir;
};

// A small screen through a whole run: a snapshot only when the screen or the cursor
// changed, Snap always, the beep, and at the end the last screen before the exit line.
TEST_F(ScreenLog, RunMatchesTheFixture) {
  TextScreen screen(12, 3);
  screen.write(0, 0, "\xC9\xCD\xCDQuendal\xCD\xBB", 0x1F);
  screen.write(0, 1, "\xBA\x01 caf\x82 \xAB \xB0\xBA", 0x70);
  // Recolours the f of "caf", which the write above put in column 5, so that one row holds more
  // than one attribute.
  screen.put(5, 1, Cell{'f', 0x8E});
  screen.put(2, 2, Cell{'x', 0x07});
  // Codes 00h and FFh both look blank, so the log has to show how it writes them.
  screen.put(5, 2, Cell{0x00, 0x07});
  screen.put(6, 2, Cell{0xFF, 0x07});
  screen.set_cursor(3, 1);

  auto display = make_headless_display(path("screen.log"), true);
  display->input_wait(screen);   // 1
  display->input_wait(screen);   // unchanged: nothing
  screen.set_cursor(4, 1);
  display->input_wait(screen);   // 2: the cursor moved
  screen.set_cursor_shape(CursorShape{0, 7, true});
  display->input_wait(screen);   // the cursor's shape is not part of a snapshot
  display->beep();
  display->snap(screen);         // 3: Snap writes even when nothing changed
  // Changes one cell so that finish has a new screen to write; with no change it would add just
  // the exit line, as the next test shows.
  screen.put(0, 2, Cell{' ', 0x17});
  display->finish(screen, 125);  // 4, then the exit line
  EXPECT_EQ(read_file(path("screen.log")),
            read_file(std::string(QUENDAL_SOURCE) + "/platform/screen/tests/fixtures/run.log"));
}

TEST_F(ScreenLog, WithoutAttributesAndWithoutChangeAtTheEnd) {
  TextScreen screen(3, 1);
  screen.write(0, 0, "ab", 0x1E);
  auto display = make_headless_display(path("plain.log"), false);
  display->input_wait(screen);
  display->finish(screen, 0);
  // The unwritten third cell appears as a trailing blank, since rows are logged at full width.
  // finish adds no second screen because nothing changed after input_wait.
  EXPECT_EQ(read_file(path("plain.log")), "=== screen 1 rows=1 cols=3 cursor=0,0\nab \n=== exit 0\n");
}

TEST_F(ScreenLog, ALogThatCannotBeCreatedIsAnError) {
  std::string error;
  // The directory does not exist, so creation fails: the result is null and the reason, with the
  // path, is in error.
  EXPECT_EQ(make_headless_display(dir_ + "/no/such/dir/screen.log", false, error), nullptr);
  EXPECT_NE(error.find(dir_ + "/no/such/dir/screen.log: cannot create the screen log"), std::string::npos) << error;
}

TEST_F(ScreenLog, ScreenFilesFillTheScreen) {
  // Glyphs or control characters for 01h-1Fh, CRLF line ends, short lines and rows.
  write_file(path("s.txt"), "\xEF\xBB\xBF\xE2\x94\x80\x01\xE2\x98\xBB\r\n x\xC2\xA0\n");
  // Two hex digits per cell, in either case: 1F and 2e colour the first two cells of row 0, and
  // cells without a pair get 07h.
  write_file(path("s.attr"), "1F2e\n\n");
  TextScreen screen(4, 3);
  // Fills the screen with a character and colour that neither file contains, so a cell the loader
  // failed to overwrite would show.
  screen.fill(0, 0, 4, 3, Cell{'#', 0x4F});
  std::string error;
  ASSERT_TRUE(load_screen_contents(path("s.txt"), path("s.attr"), screen, error)) << error;
  const Cell want[3][4] = {
      {{0xC4, 0x1F}, {0x01, 0x2E}, {0x02, 0x07}, {' ', 0x07}},
      {{' ', 0x07}, {'x', 0x07}, {0xFF, 0x07}, {' ', 0x07}},
      {{' ', 0x07}, {' ', 0x07}, {' ', 0x07}, {' ', 0x07}}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(screen.at(c, r), want[r][c]) << c << "," << r;

  ASSERT_TRUE(load_screen_contents(path("s.txt"), "", screen, error)) << error;
  EXPECT_EQ(screen.at(0, 0), (Cell{0xC4, 0x07}));
}

TEST_F(ScreenLog, ScreenFileErrorsNameFileAndLine) {
  struct Case {
    const char* text;
    const char* attrs;
    std::string error;
  };
  // The limits come from the 4 by 3 screen used below. Ten hex digits are five attributes, one
  // more than the columns, and "070" leaves half an attribute over.
  const Case cases[] = {
      {"abcd\nabcde\n", "", "s.txt:2: longer than 4 columns"},
      {"a\nb\nc\nd\n", "", "s.txt:4: more than 3 rows"},
      {"ok\n\xff\n", "", "s.txt:2: invalid UTF-8"},
      {"\xE2\x82\xAC\n", "", "s.txt:1: \"\xE2\x82\xAC\" has no CP437 code"},
      {"a\n", "07\n070\n", "s.attr:2: odd number of hex digits"},
      {"a\n", "0G\n", "s.attr:1: \"0G\" is not a hex attribute"},
      {"a\n", "0707070707\n", "s.attr:1: more than 4 attributes"},
  };
  for (const Case& c : cases) {
    write_file(path("s.txt"), c.text);
    write_file(path("s.attr"), c.attrs);
    TextScreen screen(4, 3);
    std::string error;
    EXPECT_FALSE(load_screen_contents(path("s.txt"), *c.attrs ? path("s.attr") : "", screen, error)) << c.error;
    EXPECT_EQ(error, dir_ + "/" + c.error);
  }
  TextScreen screen(4, 3);
  std::string error;
  EXPECT_FALSE(load_screen_contents(path("missing.txt"), "", screen, error));
  EXPECT_EQ(error.rfind(path("missing.txt") + ": cannot open", 0), 0u) << error;
}

}  // namespace
}  // namespace screen
