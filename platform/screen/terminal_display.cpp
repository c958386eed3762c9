// The PC screen on the real terminal.
//
// Output is written directly as ECMA-48/xterm sequences rather than through curses'
// screen model: the PC screen already is the cell buffer, its damage says what
// changed, and the restore string must be ready for a signal handler. terminfo
// (ncursesw) is consulted only to make sure the terminal is one we can drive.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/cp437.h"
#include "platform/screen/terminal.h"
#include "platform/screen/terminal_restore.h"

// In terminfo_check.cpp, away from the macros and names of <curses.h> and <term.h>.
namespace screen_terminfo {
bool terminal_type_usable(std::string& error);
}

namespace screen {

namespace {

// PC colour (blue 1, green 2, red 4) to ANSI colour (red 1, green 2, blue 4).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Leaving: the pen, autowrap and the cursor back to normal, then the normal screen.
constexpr std::string_view kLeave = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[0 q\x1b[?1049l";

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(const TerminalOptions& options, bool utf8) : opt_(options), utf8_(utf8) {
    enter();
  }
  ~TerminalDisplay() override {
    if (active_) leave();
  }

  void present(TextScreen& screen) override { draw(screen); }
  void input_wait(TextScreen& screen) override { draw(screen); }
  void snap(TextScreen& screen) override { draw(screen); }
  void beep() override { send("\a"); }

  void finish(TextScreen& screen, int) override {
    if (!active_) return;
    draw(screen);
    leave();
    if (opt_.keep_final_screen) print_final(screen);
  }

  bool fits(int cols, int rows) const override {
    int c, r;
    terminal_size(c, r);
    return c >= cols && r >= rows;
  }

  void suspend() override {
    if (active_) leave();
  }
  void resume(TextScreen& screen) override {
    if (active_) return;
    enter();
    draw(screen);
  }

 private:
  void terminal_size(int& cols, int& rows) const {
    winsize ws{};
    if (ioctl(opt_.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
      cols = ws.ws_col, rows = ws.ws_row;
    } else {
      cols = 80, rows = 25;
    }
  }

  void enter() {
    terminal_restore::set_display_part(opt_.out_fd, kLeave);
    terminal_restore::set_resize_hook(&TerminalDisplay::on_resize, this);
    active_ = true;
    valid_ = false;
    terminal_size(term_cols_, term_rows_);
    send("\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J");
    pen_ = -1;
    cursor_visible_ = true;
    shape_ = -1;
  }

  void leave() {
    terminal_restore::set_resize_hook(nullptr, nullptr);
    terminal_restore::set_display_part(opt_.out_fd, "");
    terminal_restore::write_input_bytes();
    send(kLeave);
    active_ = false;
  }

  static void on_resize(void* self) {
    auto* d = static_cast<TerminalDisplay*>(self);
    if (d->last_ && terminal_restore::take_resize()) {
      d->resized_ = true;
      d->draw(*d->last_);
    }
  }

  // The cells as text on the normal screen: trailing blanks and blank rows dropped.
  void print_final(const TextScreen& screen) {
    std::string out;
    int last_row = screen.rows() - 1;
    auto blank = [&](int r, int c) { uint8_t ch = screen.at(c, r).ch; return ch == ' ' || ch == 0 || ch == 0xFF; };
    auto row_end = [&](int r) { int c = screen.cols(); while (c > 0 && blank(r, c - 1)) --c; return c; };
    while (last_row >= 0 && row_end(last_row) == 0) --last_row;
    for (int r = 0; r <= last_row; ++r) {
      for (int c = 0, end = row_end(r); c < end; ++c) glyph(out, screen.at(c, r).ch);
      out += "\r\n";
    }
    send(out);
  }

  void glyph(std::string& out, uint8_t ch) const {
    if (ch == 0 || ch == 0xFF) {
      out += ' ';
    } else if (utf8_) {
      append_utf8(out, cp437_to_unicode(ch));
    } else {
      out += cp437_to_ascii(ch);
    }
  }

  // Only the parts of the pen that change: foreground, background, blink.
  void set_pen(std::string& out, uint8_t attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    bool blink = attr & 0x80;
    if (opt_.blink_as_bright_background && blink) bg |= 8, blink = false;
    auto fg_code = [](int c) { return (c < 8 ? 30 : 90) + kAnsi[c & 7]; };
    auto bg_code = [](int c) { return (c < 8 ? 40 : 100) + kAnsi[c & 7]; };
    std::string seq;
    auto add = [&](int n) {
      seq += seq.empty() ? "\x1b[" : ";";
      seq += std::to_string(n);
    };
    if (pen_ < 0) {
      add(0);
      add(fg_code(fg));
      add(bg_code(bg));
      if (blink) add(5);
    } else {
      if (fg != pen_fg_) add(fg_code(fg));
      if (bg != pen_bg_) add(bg_code(bg));
      if (blink != pen_blink_) add(blink ? 5 : 25);
    }
    if (!seq.empty()) out += seq + "m";
    pen_ = attr, pen_fg_ = fg, pen_bg_ = bg, pen_blink_ = blink;
  }

  void move(std::string& out, int col, int row) {
    out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
  }

  void draw_too_small(const TextScreen& screen) {
    std::string msg = "The terminal is " + std::to_string(term_cols_) + "x" + std::to_string(term_rows_) +
                      "; this program needs " + std::to_string(screen.cols()) + "x" +
                      std::to_string(screen.rows()) + ". Please enlarge the window.";
    std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
    // Wrapped by hand: autowrap is off.
    for (int row = 0; !msg.empty() && row < term_rows_; ++row) {
      move(out, 0, row);
      out += msg.substr(0, size_t(term_cols_));
      msg.erase(0, std::min(msg.size(), size_t(term_cols_)));
    }
    send(out);
    pen_ = -1;
    cursor_visible_ = false;
  }

  void draw(TextScreen& screen) {
    if (!active_) return;
    last_ = &screen;
    if (terminal_restore::take_resize()) resized_ = true;
    if (resized_) {
      resized_ = false;
      terminal_size(term_cols_, term_rows_);
      valid_ = false;
      too_small_ = false;
    }
    if (term_cols_ < screen.cols() || term_rows_ < screen.rows()) {
      if (!too_small_) draw_too_small(screen);
      too_small_ = true;
      valid_ = false;
      screen.clear_damage();
      return;
    }
    too_small_ = false;

    std::string out;
    bool full = !valid_ || shown_cols_ != screen.cols() || shown_rows_ != screen.rows();
    if (full) {
      out += "\x1b[0m\x1b[2J";
      pen_ = -1;
      shown_.assign(size_t(screen.cols() * screen.rows()), Cell{0, 0});
      shown_cols_ = screen.cols(), shown_rows_ = screen.rows();
      valid_ = true;
    }
    int cells_sent = 0;
    for (int row = 0; row < screen.rows(); ++row) {
      RowDamage d = full ? RowDamage{0, screen.cols() - 1} : screen.damage(row);
      if (d.empty()) continue;
      int first = -1, last = -1;
      for (int c = std::max(d.first, 0); c <= std::min(d.last, screen.cols() - 1); ++c)
        if (full || screen.at(c, row) != shown_[size_t(row * shown_cols_ + c)]) {
          if (first < 0) first = c;
          last = c;
        }
      if (first < 0) continue;
      move(out, first, row);  // at each row start: a glyph of unexpected width cannot shift the rest
      for (int c = first; c <= last; ++c) {
        Cell cell = screen.at(c, row);
        if (cell.attr != pen_) set_pen(out, cell.attr);
        glyph(out, cell.ch);
        shown_[size_t(row * shown_cols_ + c)] = cell;
        ++cells_sent;
      }
    }

    CursorShape shape = screen.cursor_shape();
    bool visible = shape.visible && screen.cursor_col() >= 0 && screen.cursor_col() < screen.cols() &&
                   screen.cursor_row() >= 0 && screen.cursor_row() < screen.rows();
    if (visible && (cells_sent > 0 || full || screen.cursor_changed()))
      move(out, screen.cursor_col(), screen.cursor_row());
    // A tall PC cursor (start in the upper half) as a block, else an underline; both blink.
    int style = shape.start <= 4 ? 1 : 3;
    if (visible && style != shape_) {
      out += "\x1b[" + std::to_string(style) + " q";
      shape_ = style;
    }
    if (visible != cursor_visible_) {
      out += visible ? "\x1b[?25h" : "\x1b[?25l";
      cursor_visible_ = visible;
    }
    screen.clear_damage();
    if (out.empty()) return;
    // A big frame in one piece, where the terminal knows synchronized output.
    if (cells_sent > screen.cols()) out = "\x1b[?2026h" + out + "\x1b[?2026l";
    send(out);
  }

  void send(std::string_view s) {
    while (!s.empty()) {
      ssize_t n = write(opt_.out_fd, s.data(), s.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // the terminal is gone; nothing left to show it on
      s.remove_prefix(size_t(n));
    }
  }

  TerminalOptions opt_;
  bool utf8_;
  bool active_ = false;
  bool valid_ = false;       // shown_ is what the terminal shows
  bool too_small_ = false;
  bool resized_ = false;
  int term_cols_ = 80, term_rows_ = 25;
  std::vector<Cell> shown_;
  int shown_cols_ = 0, shown_rows_ = 0;
  int pen_ = -1, pen_fg_ = 0, pen_bg_ = 0;
  bool pen_blink_ = false;
  bool cursor_visible_ = true;
  int shape_ = -1;
  TextScreen* last_ = nullptr;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(const TerminalOptions& options, std::string& error) {
  if (!isatty(options.out_fd)) {
    error = "the output is not a terminal";
    return nullptr;
  }
  if (!screen_terminfo::terminal_type_usable(error)) return nullptr;
  return std::make_unique<TerminalDisplay>(options, locale_is_utf8());
}

std::unique_ptr<Display> make_terminal_display(std::string& error) {
  return make_terminal_display(TerminalOptions{}, error);
}

}  // namespace screen
