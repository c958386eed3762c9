// The terminal display drawing into a pseudo-terminal; what it sends is run through a
// terminal emulator (libvterm) and the emulator's cells compared with the PC screen.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "platform/screen/cp437.h"
#include "platform/screen/terminal.h"
#include "platform/screen/terminal_restore.h"

namespace screen {
namespace {

class TerminalDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    open_pty(80, 25);
  }
  void TearDown() override {
    if (vt_) vterm_free(vt_);
    close(master_);
    close(slave_);
  }

  void open_pty(int cols, int rows) {
    winsize ws{};
    ws.ws_col = uint16_t(cols), ws.ws_row = uint16_t(rows);
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    termios t;
    tcgetattr(slave_, &t);
    cfmakeraw(&t);  // bytes pass unchanged, so they can be counted
    tcsetattr(slave_, TCSANOW, &t);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    vts_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(vts_, 1);
    vterm_screen_reset(vts_, 1);
    vterm_output_set_callback(vt_, &TerminalDisplayTest::on_answer, this);
  }

  // With `answers_`, the emulator answers what it is asked (the cursor position), as
  // a terminal does.
  static void on_answer(const char* bytes, size_t len, void* self) {
    auto* t = static_cast<TerminalDisplayTest*>(self);
    if (t->answers_) {
      ASSERT_EQ(write(t->master_, bytes, len), ssize_t(len));
    }
  }

  // The shell's cursor on the normal screen, before a display enters.
  void shell_cursor(int col, int row) {
    std::string move = "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
    vterm_input_write(vt_, move.data(), move.size());
  }

  VTermPos cursor() {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  // The keyboard in raw mode before the display, as the programs make them; without
  // mouse reports.
  std::unique_ptr<TerminalInput> keyboard_first() {
    TerminalInputOptions in;
    in.in_fd = in.out_fd = slave_;
    in.mouse = false;
    return make_terminal_input(in);
  }

  // The first wait for a key: the device attributes answer the keyboard's query at
  // once; what the emulator answers itself afterwards is taken too (no key either).
  void first_wait(TerminalInput& input) {
    ASSERT_EQ(write(master_, "\x1b[?62c", 6), 6);
    EXPECT_EQ(input.next(0), std::nullopt) << "the cursor report is no key";
    drain();
    EXPECT_EQ(input.next(0), std::nullopt);
  }

  bool left_for_the_shell() {
    pollfd p{slave_, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

  void resize(int cols, int rows) {
    winsize ws{};
    ws.ws_col = uint16_t(cols), ws.ws_row = uint16_t(rows);
    ioctl(master_, TIOCSWINSZ, &ws);
    vterm_set_size(vt_, rows, cols);
    raise(SIGWINCH);
  }

  std::unique_ptr<Display> display(TerminalOptions options = {}) {
    options.out_fd = slave_;
    std::string error;
    auto d = make_terminal_display(options, error);
    EXPECT_NE(d, nullptr) << error;
    drain();
    return d;
  }

  // The keyboard on the same terminal, without mouse reports; the device attributes
  // answer its keyboard-protocol query (asked at the first wait) at once.
  std::unique_ptr<TerminalInput> terminal_input() {
    if (write(master_, "\x1b[?62c", 6) != 6) return nullptr;
    TerminalInputOptions in;
    in.in_fd = in.out_fd = slave_;
    in.mouse = false;
    auto input = make_terminal_input(in);
    if (input) {
      EXPECT_EQ(input->next(0), std::nullopt);
    }
    drain();
    return input;
  }

  // Everything the display sent since the last call; also fed to the emulator.
  std::string drain() {
    std::string out;
    char buf[65536];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    vterm_input_write(vt_, out.data(), out.size());
    return out;
  }

  VTermScreenCell cell(int col, int row) {
    VTermScreenCell c;
    vterm_screen_get_cell(vts_, VTermPos{row, col}, &c);
    return c;
  }

  static int index_of(const VTermColor& color) {
    return VTERM_COLOR_IS_INDEXED(&color) ? color.indexed.idx : -1;
  }

  // The emulator shows exactly the PC screen: glyph, colours, blink, and the cursor.
  void expect_shows(const TextScreen& screen) {
    static const int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int mismatches = 0;
    for (int r = 0; r < screen.rows() && mismatches < 5; ++r)
      for (int c = 0; c < screen.cols() && mismatches < 5; ++c) {
        Cell pc = screen.at(c, r);
        VTermScreenCell vc = cell(c, r);
        char32_t want = pc.ch == 0 || pc.ch == 0xFF ? U' ' : cp437_to_unicode(pc.ch);
        char32_t got = vc.chars[0] == 0 ? U' ' : vc.chars[0];
        int fg = kAnsi[pc.attr & 7] + (pc.attr & 8);
        int bg = kAnsi[(pc.attr >> 4) & 7];
        bool ok = got == want && index_of(vc.fg) == fg && index_of(vc.bg) == bg &&
                  bool(vc.attrs.blink) == bool(pc.attr & 0x80);
        if (!ok) {
          ++mismatches;
          ADD_FAILURE() << "cell " << c << "," << r << ": got U+" << std::hex << unsigned(got) << " fg "
                        << index_of(vc.fg) << " bg " << index_of(vc.bg) << "; want U+" << unsigned(want)
                        << " attr " << int(pc.attr);
        }
      }
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    EXPECT_EQ(pos.col, screen.cursor_col());
    EXPECT_EQ(pos.row, screen.cursor_row());
  }

  int master_ = -1, slave_ = -1;
  bool answers_ = false;
  VTerm* vt_ = nullptr;
  VTermScreen* vts_ = nullptr;
};

TEST_F(TerminalDisplayTest, DrawsTheScreenThenOnlyWhatChanged) {
  TextScreen screen;
  screen.clear(0x17);
  screen.write(0, 0, "\xC9\xCD Quendal \x01\x02\x7F\x82\xB0\xDB", 0x1F);
  screen.write(10, 10, "yellow on red", 0x4E);
  screen.write(79, 24, "\xBC", 0x70);  // the bottom-right cell, with autowrap off
  screen.put(5, 5, Cell{'B', 0x8A});    // blinking
  screen.set_cursor(3, 7);
  auto d = display();
  d->present(screen);
  drain();
  expect_shows(screen);

  screen.put(40, 12, Cell{'x', 0x17});
  d->present(screen);
  std::string one = drain();
  EXPECT_LT(one.size(), 30u) << one;
  EXPECT_NE(one.find('x'), std::string::npos);
  expect_shows(screen);

  d->present(screen);  // nothing changed: nothing sent
  EXPECT_EQ(drain(), "");
  screen.put(40, 12, Cell{'x', 0x17});  // written again unchanged
  screen.put(41, 12, Cell{'y', 0x17});
  screen.put(41, 12, Cell{' ', 0x17});  // changed and back: no difference to send
  d->present(screen);
  EXPECT_EQ(drain(), "");

  // Many frames of scattered changes: the pen and the cursor the display assumes stay
  // in step with what the terminal really does.
  uint32_t seed = 12345;
  auto rnd = [&](uint32_t n) { seed = seed * 1103515245u + 12345u; return (seed >> 8) % n; };
  for (int frame = 0; frame < 20; ++frame) {
    for (int i = 0; i < 60; ++i)
      screen.put(int(rnd(80)), int(rnd(25)), Cell{uint8_t(rnd(256)), uint8_t(rnd(256))});
    screen.set_cursor(int(rnd(80)), int(rnd(25)));
    d->present(screen);
    drain();
    expect_shows(screen);
    if (HasFailure()) break;
  }
}

// A desktop of one texture character: where terminfo says the terminal repeats a
// character (xterm), each run goes as the glyph and CSI n b, a small part of the cells'
// bytes; where it does not (screen), every cell is sent. Both show the same screen.
TEST_F(TerminalDisplayTest, RunsOfOneCellAreRepeatedWhereTheTerminalCan) {
  TextScreen screen;
  screen.fill(0, 0, 80, 25, Cell{0xB0, 0x17});
  screen.write(30, 12, "  a window  ", 0x70);
  screen.fill(30, 13, 12, 1, Cell{'x', 0x70});
  screen.set_cursor(31, 12);
  struct Case {
    const char* term;
    bool repeats;
  } cases[] = {{"xterm-256color", true}, {"screen", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    setenv("TERM", c.term, 1);
    vterm_screen_reset(vts_, 1);
    auto d = display();
    d->present(screen);
    std::string out = drain();
    expect_shows(screen);
    if (c.repeats) {
      EXPECT_NE(out.find("\x1b[79b"), std::string::npos);  // a whole row after its first cell
      EXPECT_NE(out.find("x\x1b[11b"), std::string::npos);
      EXPECT_LT(out.size(), 1200u);
    } else {
      EXPECT_EQ(out.find("b"), std::string::npos);
      EXPECT_GT(out.size(), 5500u);
    }
    d->finish(screen, 0);
    drain();
  }
}

// A document window as the editor draws it: a frame, a border and a scroll bar beside
// the text, the text rows all different.
struct Editor {
  TextScreen screen;
  int right, bottom, top = 3, left = 3;  // the text area
  int first_line = 1;
  explicit Editor(int right_edge = 75, int bottom_edge = 22) : right(right_edge), bottom(bottom_edge) {
    screen.fill(0, 0, 80, 25, Cell{0xB0, 0x17});
    for (int r = 0; r < 25; ++r) screen.put(0, r, Cell{0xBA, 0x1F}), screen.put(79, r, Cell{0xBA, 0x1F});
    for (int r = top; r <= bottom; ++r) screen.put(left - 1, r, Cell{0xBA, 0x1E});
    draw_text();
  }
  std::string line(int n) const { return "Line " + std::to_string(n) + ": the quick brown fox jumps over the lazy dog."; }
  void draw_text() {
    for (int r = top; r <= bottom; ++r) {
      std::string text = line(first_line + r - top);
      text.resize(size_t(right - left + 1), ' ');
      screen.write(left, r, text, 0x1E);
    }
    // The scroll bar's thumb follows the first line.
    if (right < 79)
      for (int r = top; r <= bottom; ++r)
        screen.put(right + 1, r, Cell{uint8_t(r == top + first_line % (bottom - top + 1) ? 0xB2 : 0xB0), 0x31});
  }
  void scroll(int lines) { first_line += lines; draw_text(); }
  // The row's text from `col` on moves `by` cells (a character typed, or deleted).
  void shift_row(int row, int col, int by) {
    std::vector<Cell> cells;
    for (int c = left; c <= right; ++c) cells.push_back(screen.at(c, row));
    for (int c = col; c <= right; ++c) {
      int from = c - by - left;
      screen.put(c, row, from >= col - left && from < int(cells.size()) ? cells[size_t(from)] : Cell{'-', 0x1E});
    }
    if (by > 0) screen.write(col, row, std::string(size_t(by), 'x'), 0x1E);
  }
};

TEST_F(TerminalDisplayTest, ScrolledWindowsAndShiftedLinesUseTheTerminalsOwnMoves) {
  struct Case {
    const char* what;
    int right, bottom;  // the text area's edges
    std::function<void(Editor&)> change;
    const char* operation;
    size_t at_most;  // bytes
  };
  const Case cases[] = {
      {"one line down", 75, 22, [](Editor& e) { e.scroll(1); }, "\x1b[M", 250},
      {"one line up", 75, 22, [](Editor& e) { e.scroll(-1); }, "\x1b[L", 250},
      {"three lines down", 75, 22, [](Editor& e) { e.scroll(3); }, "\x1b[3M", 450},
      {"full width to the bottom row", 79, 24, [](Editor& e) { e.scroll(1); }, "\x1b[M", 112},
      {"full width, one line up", 79, 24, [](Editor& e) { e.scroll(-1); }, "\x1b[L", 112},
      {"a character typed", 75, 22, [](Editor& e) { e.shift_row(10, 20, 1); }, "\x1b[@", 40},
      {"a character deleted", 75, 22, [](Editor& e) { e.shift_row(10, 20, -1); }, "\x1b[P", 40},
      {"a word typed, full width", 79, 24, [](Editor& e) { e.shift_row(7, 12, 4); }, "\x1b[4@", 40},
      {"three deleted, full width", 79, 24, [](Editor& e) { e.shift_row(7, 12, -3); }, "\x1b[3P", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Editor e(c.right, c.bottom);
    e.first_line = 100;
    e.draw_text();
    e.screen.set_cursor(20, 10);
    auto d = display();
    d->present(e.screen);
    drain();
    c.change(e);
    d->present(e.screen);
    std::string out = drain();
    EXPECT_NE(out.find(c.operation), std::string::npos);
    EXPECT_LE(out.size(), c.at_most);
    expect_shows(e.screen);
  }
}

// A character typed in the cursor's row while the status line changes: the status line
// goes inside ESC 7 ... ESC 8, so the cursor's row needs neither a full move nor the pen;
// but only once the terminal said where its cursor was before the display entered.
// Leaving puts the cursor back there in every case.
TEST_F(TerminalDisplayTest, TypingSavesTheCursorOnlyWhenItsPlaceBeforeEnteringIsKnown) {
  struct Case {
    const char* what;
    bool keyboard, answers, saves;
  };
  const Case cases[] = {
      {"keyboard first, the terminal answers", true, true, true},
      {"no keyboard to read the answer", false, true, false},
      {"a terminal that does not answer", true, false, false},
  };
  size_t saved_bytes = 0, plain_bytes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (vt_) vterm_free(vt_);
    close(master_);
    close(slave_);
    open_pty(80, 25);
    answers_ = c.answers;
    shell_cursor(8, 3);
    auto input = c.keyboard ? keyboard_first() : nullptr;
    Editor e(79, 24);
    e.first_line = 100;
    e.draw_text();
    e.screen.set_cursor(20, 10);
    auto d = display();
    if (input) first_wait(*input);
    d->present(e.screen);
    drain();
    for (int typed = 0; typed < 3; ++typed) {
      e.shift_row(10, 20 + typed, 1);
      e.screen.write(60, 24, "Column: " + std::to_string(22 + typed), 0x1F);
      e.screen.set_cursor(21 + typed, 10);
      d->present(e.screen);
      std::string out = drain();
      expect_shows(e.screen);
      EXPECT_EQ(out.find("\x1b" "7") != std::string::npos, c.saves) << out;
      EXPECT_EQ(out.find("\x1b" "8") != std::string::npos, c.saves) << out;
      (c.saves ? saved_bytes : plain_bytes) = out.size();
    }
    input.reset();
    d->finish(e.screen, 0);
    drain();
    EXPECT_EQ(cursor().row, 3);
    EXPECT_EQ(cursor().col, 8);
    EXPECT_FALSE(left_for_the_shell());
  }
  EXPECT_LT(saved_bytes, plain_bytes);
}

// Handed to a child (a DOS shell) and back: the display asks again, as the shell moved
// the cursor meanwhile, and saves its cursor again once answered. A report whose
// numbers read as Shift+F3 is still no key; the same bytes later are.
TEST_F(TerminalDisplayTest, AfterAHandOverTheCursorGoesBackWhereTheShellLeftIt) {
  answers_ = true;
  shell_cursor(1, 0);  // answered as CSI 1;2 R
  auto input = keyboard_first();
  ASSERT_NE(input, nullptr);
  Editor e(79, 24);
  e.screen.set_cursor(20, 10);
  auto d = display();
  first_wait(*input);
  d->present(e.screen);
  drain();
  auto type_one = [&](int col) {
    e.shift_row(10, col, 1);
    e.screen.write(60, 24, "Column: " + std::to_string(col + 2), 0x1F);
    e.screen.set_cursor(col + 1, 10);
    d->present(e.screen);
    return drain();
  };
  EXPECT_NE(type_one(20).find("\x1b" "7"), std::string::npos);

  // The hand-over as the machine does it: the keyboard first both ways.
  input->suspend();
  d->suspend();
  drain();
  EXPECT_EQ(cursor().row, 0);
  EXPECT_EQ(cursor().col, 1);
  vterm_input_write(vt_, "\r\nC:\\>dir\r\n\r\n", 14);  // the shell's cursor now at 0,3
  input->resume();
  d->resume(e.screen);
  drain();
  // The answer waiting unread is no input that holds the next frame back.
  EXPECT_NE(type_one(21).find('x'), std::string::npos);
  EXPECT_EQ(input->next(0), std::nullopt);
  EXPECT_NE(type_one(22).find("\x1b" "7"), std::string::npos) << "the new entry's answer came";
  expect_shows(e.screen);

  InputEvent f3;
  size_t used = 0;
  ASSERT_EQ(decode_terminal_input("\x1b[1;2R", f3, used), DecodeResult::Match);
  ASSERT_EQ(write(master_, "\x1b[1;2R", 6), 6);
  EXPECT_EQ(input->next(0), f3);

  terminal_restore::restore_now();  // what a signal's handler writes carries the move too
  drain();
  EXPECT_EQ(cursor().row, 3);
  EXPECT_EQ(cursor().col, 0);
}

// Random scrolls of random windows and random shifts within rows, on a terminal the
// size of the screen and on a larger one: the emulator always ends up showing the
// screen.
TEST_F(TerminalDisplayTest, MovedContentAlwaysEndsUpRight) {
  uint32_t seed = 777;
  auto rnd = [&](int n) { seed = seed * 1103515245u + 12345u; return int((seed >> 8) % uint32_t(n)); };
  for (auto [cols, rows] : {std::pair{80, 25}, std::pair{90, 30}}) {
    SCOPED_TRACE(cols);
    if (vt_) vterm_free(vt_);
    close(master_);
    close(slave_);
    open_pty(cols, rows);
    TextScreen screen;
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) screen.put(c, r, Cell{uint8_t('A' + (r * 7 + c) % 50), uint8_t(1 + r % 7)});
    auto d = display();
    d->present(screen);
    for (int frame = 0; frame < 150 && !HasFailure(); ++frame) {
      drain();
      TextScreen before = screen;
      int top = rnd(24), bottom = top + 1 + rnd(24 - top), left = rnd(60), right = left + 10 + rnd(70 - left);
      int by = rnd(2) ? 1 + rnd(3) : -1 - rnd(3);
      if (rnd(2)) {  // the window's rows move
        for (int r = top; r <= bottom; ++r)
          for (int c = left; c <= right; ++c) {
            int from = r + by;
            screen.put(c, r, from >= top && from <= bottom ? before.at(c, from) : Cell{uint8_t('a' + rnd(26)), 0x1E});
          }
      } else {  // one row's cells move
        for (int c = left; c <= right; ++c) {
          int from = c - by;
          screen.put(c, top, from >= left && from <= right ? before.at(from, top) : Cell{uint8_t('0' + rnd(10)), 0x4F});
        }
      }
      if (rnd(3) == 0) screen.put(rnd(80), rnd(25), Cell{'#', 0x70});  // and something else changes
      screen.set_cursor(rnd(80), rnd(25));
      d->present(screen);
      drain();
      expect_shows(screen);
    }
  }
}

TEST_F(TerminalDisplayTest, CursorHidingAndBlinkAsBrightBackground) {
  TerminalOptions options;
  options.blink_as_bright_background = true;
  auto d = display(options);
  TextScreen screen(80, 25);
  screen.put(0, 0, Cell{'b', 0x9F});
  screen.set_cursor_shape(CursorShape{0x20, 0, false});
  d->present(screen);
  std::string out = drain();
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  VTermScreenCell c = cell(0, 0);
  EXPECT_EQ(index_of(c.bg), 12);  // bright blue, not blinking
  EXPECT_FALSE(c.attrs.blink);
  screen.set_cursor_shape(CursorShape{0, 7, true});
  d->present(screen);
  out = drain();
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(out.find("\x1b[1 q"), std::string::npos);  // a full-height cursor as a block
}

TEST_F(TerminalDisplayTest, TooSmallTerminalGetsAMessageUntilItGrows) {
  resize(60, 20);
  auto d = display();
  EXPECT_FALSE(d->fits(80, 25));
  TextScreen screen;
  screen.write(0, 0, "hello", 0x07);
  d->present(screen);
  std::string out = drain();
  EXPECT_NE(out.find("The terminal is 60x20; this program needs 80x25."), std::string::npos) << out;
  EXPECT_EQ(out.find("hello"), std::string::npos);

  resize(80, 25);
  EXPECT_TRUE(d->fits(80, 25));
  d->present(screen);
  drain();
  expect_shows(screen);
}

TEST_F(TerminalDisplayTest, AResizeWhileWaitingForAKeyRedraws) {
  auto d = display();
  TextScreen screen;
  screen.write(0, 0, "hello", 0x07);
  d->input_wait(screen);
  drain();
  auto input = terminal_input();
  ASSERT_NE(input, nullptr);
  resize(60, 20);
  EXPECT_EQ(input->next(20), std::nullopt) << "no key came";
  EXPECT_NE(drain().find("The terminal is 60x20"), std::string::npos) << "redrawn during the wait";
  resize(80, 25);
  EXPECT_EQ(input->next(20), std::nullopt);
  drain();
  expect_shows(screen);
}

TEST_F(TerminalDisplayTest, FramesWaitWhileMoreInputIsWaiting) {
  auto d = display();
  TextScreen screen;
  screen.write(0, 0, "hello", 0x07);
  d->input_wait(screen);
  drain();
  auto input = terminal_input();
  ASSERT_NE(input, nullptr);
  // Three keys typed ahead: the frames after the first two keys are held back, both
  // when the program waits for the next key and when it presents its screen.
  ASSERT_EQ(write(master_, "abc", 3), 3);
  for (char key : std::string("ab")) {
    auto event = input->next(100);
    ASSERT_TRUE(event);
    screen.write(key - 'a', 1, std::string(1, key), 0x07);
    d->present(screen);
    d->input_wait(screen);
    EXPECT_EQ(drain(), "") << key;
  }
  ASSERT_TRUE(input->next(100));
  screen.write(2, 1, "c", 0x07);
  d->input_wait(screen);  // nothing more waiting: everything goes out
  std::string out = drain();
  EXPECT_NE(out.find("abc"), std::string::npos) << out;
  expect_shows(screen);
}

TEST_F(TerminalDisplayTest, FinishLeavesTheTerminalAndCanKeepTheLastScreen) {
  TerminalOptions options;
  options.keep_final_screen = true;
  auto d = display(options);
  TextScreen screen;
  screen.write(0, 0, "Port  Address", 0x07);
  screen.write(2, 2, "COM1  \xB3 03F8", 0x1F);
  d->present(screen);
  drain();
  d->finish(screen, 0);
  std::string out = drain();
  size_t leave = out.find("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos) << out;
  for (const char* undo : {"\x1b[0m", "\x1b[?7h", "\x1b[?25h", "\x1b[0 q"})
    EXPECT_NE(out.find(undo), std::string::npos) << undo;
  EXPECT_EQ(out.substr(leave + 8), "Port  Address\r\n\r\n  COM1  \xE2\x94\x82 03F8\r\n");
}

TEST_F(TerminalDisplayTest, AsciiWhenTheLocaleIsNotUtf8) {
  setenv("LC_ALL", "C", 1);
  auto d = display();
  TextScreen screen;
  screen.write(0, 0, "\xC9\xCD\xBB\x82", 0x07);
  d->present(screen);
  std::string out = drain();
  EXPECT_NE(out.find("+=+e"), std::string::npos) << out;
  for (unsigned char c : out) EXPECT_LT(c, 0x80);
}

TEST(TerminalDisplay, RefusesWhatIsNoTerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalOptions options;
  options.out_fd = fds[1];
  std::string error;
  EXPECT_EQ(make_terminal_display(options, error), nullptr);
  EXPECT_EQ(error, "the output is not a terminal");
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace screen
