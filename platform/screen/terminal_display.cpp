// The PC screen on the real terminal.
//
// Output is written directly as ECMA-48/xterm sequences rather than through curses'
// screen model: the PC screen already is the cell buffer, its damage says what
// changed, and the restore string must be ready for a signal handler. terminfo
// (ncursesw) is consulted only to make sure the terminal is one we can drive.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/screen/cp437.h"
#include "platform/screen/event_loop.h"
#include "platform/screen/terminal.h"
#include "platform/screen/terminal_restore.h"
#include "platform/screen/terminfo_check.h"

namespace screen {

namespace {

// PC colour (blue 1, green 2, red 4) to ANSI colour (red 1, green 2, blue 4).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Leaving: the pen, autowrap and the cursor back to normal, then the normal screen.
// The longest a frame is held back while input keeps coming.
constexpr std::chrono::milliseconds kFrameTime{40};

constexpr std::string_view kLeave = "\x1b[?2026l\x1b[0m\x1b[?7h\x1b[?25h\x1b[0 q\x1b[?1049l";
// Entering: the alternate screen, autowrap off, the pen reset, the screen cleared.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?7l\x1b[0m\x1b[2J";

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(const TerminalOptions& options, bool utf8, const screen_terminfo::Abilities& abilities)
      : opt_(options), utf8_(utf8), erase_with_background_(abilities.erase_with_background),
        repeat_(abilities.repeat) {
    for (int ch = 0; ch < 256; ++ch) {
      std::string g;
      if (ch == 0 || ch == 0xFF) g = " ";
      else if (utf8_) append_utf8(g, cp437_to_unicode(uint8_t(ch)));
      else g = std::string(1, cp437_to_ascii(uint8_t(ch)));
      Glyph& glyph = glyphs_[size_t(ch)];
      glyph.size = uint8_t(std::min(g.size(), sizeof glyph.bytes));
      std::memcpy(glyph.bytes, g.data(), glyph.size);
    }
    enter();
  }
  ~TerminalDisplay() override {
    if (active_) leave();
  }

  // While more input is already waiting (typed ahead, pasted, a key repeat) the frame
  // is held back: the next one sends the damage of both. Never longer than a frame time,
  // so a stream of input still shows its progress.
  void present(TextScreen& screen) override { draw_unless_input_waits(screen); }
  void input_wait(TextScreen& screen) override { draw_unless_input_waits(screen); }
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
    terminal_restore::set_display_part(opt_.out_fd, kLeave, kEnter);
    terminal_restore::set_resize_hook(&TerminalDisplay::on_resize, this);
    active_ = true;
    terminal_size(term_cols_, term_rows_);
    // Where the cursor is, asked before it moves; the input takes the answer.
    std::string out = terminal_restore::ask_position_on_entry() ? "\x1b[6n" : "";
    send(out + std::string(kEnter));
    entered();
  }

  // What the terminal shows after kEnter: nothing of ours, the pen and cursor reset.
  void entered() {
    valid_ = false;
    pen_ = -1;
    cur_row_ = cur_col_ = -1;
    cursor_visible_ = true;
    shape_ = -1;
  }

  void leave() {
    terminal_restore::set_resize_hook(nullptr, nullptr);
    // Where the cursor was before entering, once known: the frames' ESC 7 may have taken
    // the terminal's only saved cursor.
    std::string out = std::string(kLeave) + std::string(terminal_restore::return_move());
    terminal_restore::set_display_part(opt_.out_fd, "");
    terminal_restore::write_input_bytes();
    send(out);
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

  void glyph(std::string& out, uint8_t ch) const { out.append(glyphs_[ch].bytes, glyphs_[ch].size); }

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

  // The shortest way there: nothing, a column on the same row, or the full position
  // (so at each row start: a glyph of unexpected width cannot shift the rest).
  void move(std::string& out, int col, int row) {
    if (row == cur_row_ && col == cur_col_) return;
    if (row == cur_row_) out += "\x1b[" + std::to_string(col + 1) + "G";
    else out += "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
    cur_row_ = row, cur_col_ = col;
  }

  void draw_too_small(const TextScreen& screen) {
    std::string msg = "The terminal is " + std::to_string(term_cols_) + "x" + std::to_string(term_rows_) +
                      "; this program needs " + std::to_string(screen.cols()) + "x" +
                      std::to_string(screen.rows()) + ". Please enlarge the window.";
    std::string out = "\x1b[0m\x1b[2J\x1b[?25l";
    cur_row_ = cur_col_ = -1;
    // Wrapped by hand: autowrap is off.
    for (int row = 0; !msg.empty() && row < term_rows_; ++row) {
      move(out, 0, row);
      out += msg.substr(0, size_t(term_cols_));
      msg.erase(0, std::min(msg.size(), size_t(term_cols_)));
    }
    send(out);
    cur_row_ = cur_col_ = -1;  // the message moved it
    pen_ = -1;
    cursor_visible_ = false;
  }

  void draw_unless_input_waits(TextScreen& screen) {
    if (active_ && std::chrono::steady_clock::now() - last_frame_ < kFrameTime && event_loop::input_waiting()) {
      last_ = &screen;
      return;
    }
    draw(screen);
  }

  void draw(TextScreen& screen) {
    if (!active_) return;
    last_frame_ = std::chrono::steady_clock::now();
    last_ = &screen;
    // Stopped and continued: the terminal was entered again behind our back.
    if (terminal_restore::take_continued()) {
      entered();
      resized_ = true;
    }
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
      out.reserve(size_t(screen.cols() * screen.rows()) * 4);
      out += "\x1b[0m\x1b[2J";
      pen_ = -1;
      shown_.assign(size_t(screen.cols() * screen.rows()), Cell{0, 0});
      stale_.assign(shown_.size(), true);
      shown_cols_ = screen.cols(), shown_rows_ = screen.rows();
      valid_ = true;
    }
    whole_row_.assign(size_t(screen.rows()), full);
    const Pen at_start = pen_state();
    std::string others;  // everything before the cursor's row
    bool moved_rows = !full && scroll_rows(others, screen);
    int cells_sent = 0;
    // The cursor's row last, so that the cursor often ends up where it belongs.
    const int cursor_row = screen.cursor_row();
    const bool cursor_on_screen = cursor_row >= 0 && cursor_row < screen.rows();
    for (int row = 0; row < screen.rows(); ++row)
      if (row != cursor_row) draw_row(others, screen, row, full, cells_sent);
    auto rest = [&](std::string& o) {
      if (cursor_on_screen) draw_row(o, screen, cursor_row, full, cells_sent);
      move_to_cursor(o, screen, cells_sent > 0 || full || moved_rows || screen.cursor_changed());
    };
    // The other rows inside ESC 7 ... ESC 8 where that is shorter: the cursor and the pen
    // come back to where the last frame left them, usually on the cursor's row already.
    // Only once the terminal said where its cursor was before entering, since some
    // terminals give ESC 7 and the alternate screen one saved cursor.
    if (!full && cursor_on_screen && !others.empty() && terminal_restore::position_known()) {
      const Pen after_others = pen_state();
      const size_t row_at = size_t(cursor_row * shown_cols_);
      const std::vector<Cell> row_cells(shown_.begin() + long(row_at), shown_.begin() + long(row_at) + shown_cols_);
      const std::vector<uint8_t> row_stale(stale_.begin() + long(row_at), stale_.begin() + long(row_at) + shown_cols_);
      auto row_as_before = [&] {
        std::copy(row_cells.begin(), row_cells.end(), shown_.begin() + long(row_at));
        std::copy(row_stale.begin(), row_stale.end(), stale_.begin() + long(row_at));
      };
      const int cells_before = cells_sent;
      std::string plain, bracketed;
      rest(plain);
      row_as_before();
      cells_sent = cells_before;
      set_pen_state(at_start);
      rest(bracketed);
      if (bracketed.size() + 4 < plain.size()) {
        out += "\x1b" "7" + others + "\x1b" "8" + bracketed;
      } else {
        row_as_before();
        cells_sent = cells_before;
        set_pen_state(after_others);
        out += others;
        rest(out);
      }
    } else {
      out += others;
      rest(out);
    }

    CursorShape shape = screen.cursor_shape();
    bool visible = cursor_shown(screen);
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
    // A whole or big frame in one piece, where the terminal knows synchronized output.
    if (full || cells_sent > screen.cols()) out = "\x1b[?2026h" + out + "\x1b[?2026l";
    send(out);
  }

  static bool cursor_shown(const TextScreen& screen) {
    return screen.cursor_shape().visible && screen.cursor_col() >= 0 && screen.cursor_col() < screen.cols() &&
           screen.cursor_row() >= 0 && screen.cursor_row() < screen.rows();
  }

  void move_to_cursor(std::string& out, const TextScreen& screen, bool needed) {
    if (needed && cursor_shown(screen)) move(out, screen.cursor_col(), screen.cursor_row());
  }

  // The changed cells of one row: moved sideways where that is cheaper, else drawn,
  // runs of blanks erased.
  void draw_row(std::string& out, const TextScreen& screen, int row, bool full, int& cells_sent) {
    RowDamage d = whole_row_[size_t(row)] ? RowDamage{0, screen.cols() - 1} : screen.damage(row);
    if (d.empty()) return;
    int first = -1, last = -1;
    auto span = [&] {
      first = last = -1;
      for (int c = std::max(d.first, 0); c <= std::min(d.last, screen.cols() - 1); ++c)
        if (differs(screen, c, row)) {
          if (first < 0) first = c;
          last = c;
        }
    };
    span();
    if (first < 0) return;
    if (!full && shift_cells(out, screen, row, first, last)) span();
    int at = -1;  // where the next glyph lands without a move; -1: nowhere known
    for (int c = first; c <= last; ++c) {
      if (!differs(screen, c, row)) continue;
      // Resending a few unchanged cells is cheaper than moving past them.
      if (at >= 0 && c > at && c - at <= 3) {
        for (int g = at; g < c; ++g) put_cell(out, screen, g, row);
      } else if (at != c) {
        move(out, c, row);
      }
      int run = erase_with_background_ ? blank_run(screen, c, row, last) : 0;
      if (run >= (c + run - 1 == last ? 6 : 12)) {
        erase(out, screen, c, row, run);
        c += run - 1;
        ++cells_sent;  // one sequence, however many cells
        at = -1;
        continue;
      }
      put_cell(out, screen, c, row);
      c += repeat(out, screen, c, row, last);
      at = c + 1;
      ++cells_sent;
    }
  }

  // What ESC 7 saves and ESC 8 brings back, as far as the display keeps track of it.
  struct Pen {
    int row, col, pen, fg, bg;
    bool blink;
  };
  Pen pen_state() const { return {cur_row_, cur_col_, pen_, pen_fg_, pen_bg_, pen_blink_}; }
  void set_pen_state(const Pen& p) {
    cur_row_ = p.row, cur_col_ = p.col, pen_ = p.pen, pen_fg_ = p.fg, pen_bg_ = p.bg, pen_blink_ = p.blink;
  }

  // Identical blank cells from `col` on, up to `last`.
  static int blank_run(const TextScreen& screen, int col, int row, int last) {
    Cell blank = screen.at(col, row);
    if (blank.ch != ' ' && blank.ch != 0 && blank.ch != 0xFF) return 0;
    int n = 0;
    while (col + n <= last && screen.at(col + n, row) == blank) ++n;
    return n;
  }

  // After the glyph at `col`: the same cells that follow up to `last`, by repeating it
  // where that is shorter. The cells covered beyond `col`.
  int repeat(std::string& out, const TextScreen& screen, int col, int row, int last) {
    if (!repeat_) return 0;
    const Cell* cells = &screen.cells()[size_t(row * shown_cols_)];
    int n = 0;
    while (col + 1 + n <= last && cells[col + 1 + n] == cells[col]) ++n;
    if (size_t(n) * glyphs_[cells[col].ch].size <= 4) return 0;  // no shorter than CSI n b
    std::string seq = "\x1b[" + std::to_string(n) + "b";
    if (size_t(n) * glyphs_[cells[col].ch].size <= seq.size()) return 0;
    out += seq;
    for (int c = col + 1; c <= col + n; ++c) {
      size_t i = size_t(row * shown_cols_ + c);
      shown_[i] = cells[col];
      stale_[i] = false;
    }
    if (cur_col_ >= 0) cur_col_ = col + n + 1 < term_cols_ ? col + n + 1 : -1;
    return n;
  }

  // n blank cells from `col` by erasing in the pen's colours; the cursor stays.
  void erase(std::string& out, const TextScreen& screen, int col, int row, int n) {
    Cell blank = screen.at(col, row);
    if (blank.attr != pen_) set_pen(out, blank.attr);
    out += "\x1b[" + std::to_string(n) + "X";
    for (int c = col; c < col + n; ++c) {
      size_t i = size_t(row * shown_cols_ + c);
      shown_[i] = blank;
      stale_[i] = false;
    }
  }

  // The screen is as large as shown_ here: its cells are read directly.
  bool differs(const TextScreen& screen, int col, int row) const {
    size_t i = size_t(row * shown_cols_ + col);
    return stale_[i] || screen.cells()[i] != shown_[i];
  }

  void put_cell(std::string& out, const TextScreen& screen, int col, int row) {
    Cell cell = screen.cells()[size_t(row * shown_cols_ + col)];
    if (cell.attr != pen_) set_pen(out, cell.attr);
    glyph(out, cell.ch);
    size_t i = size_t(row * shown_cols_ + col);
    shown_[i] = cell;
    stale_[i] = false;
    // Only a plain ASCII glyph is sure to advance the cursor by exactly one cell.
    bool ascii = !utf8_ || cell.ch < 0x80 || cell.ch == 0xFF;
    cur_col_ = ascii && col + 1 < term_cols_ ? col + 1 : -1;
  }

  // Moving content with the terminal's own line and character operations. Each span
  // [lo, hi] moves by `by` cells along its axis: delete where content leaves, insert
  // where it enters, each applied to the model exactly as the terminal applies it. The
  // delete comes first, so what lies beyond the span is pushed back where it was; at
  // the terminal's edge one of the two is not needed. Cells the operations blank are
  // stale: drawn again whatever they hold. `edge` is the axis's length; op(insert, at,
  // n) does one operation.
  template <typename Op>
  static void move_span(int lo, int hi, int by, int edge, Op op) {
    int n = std::abs(by);
    bool to_edge = hi >= edge - 1;
    if (by < 0) {
      op(false, lo, n);
      if (!to_edge) op(true, hi - n + 1, n);
    } else {
      if (!to_edge) op(false, hi - n + 1, n);
      op(true, lo, n);
    }
  }

  // Delete ('M') or insert ('L') n lines at `row`.
  void lines(std::string& out, char op, int row, int n) {
    move(out, 0, row);
    out += "\x1b[" + (n > 1 ? std::to_string(n) : "") + op;
    cur_col_ = -1;  // some terminals go to the line's start
    const int cols = shown_cols_, rows = shown_rows_;
    auto at = [&](int r) { return size_t(r * cols); };
    if (op == 'M') {
      std::copy(shown_.begin() + long(at(row + n)), shown_.end(), shown_.begin() + long(at(row)));
      std::copy(stale_.begin() + long(at(row + n)), stale_.end(), stale_.begin() + long(at(row)));
      std::fill(stale_.begin() + long(at(rows - n)), stale_.end(), true);
    } else {
      std::copy_backward(shown_.begin() + long(at(row)), shown_.begin() + long(at(rows - n)), shown_.end());
      std::copy_backward(stale_.begin() + long(at(row)), stale_.begin() + long(at(rows - n)), stale_.end());
      std::fill(stale_.begin() + long(at(row)), stale_.begin() + long(at(row + n)), true);
    }
  }

  // Delete ('P') or insert ('@') n cells at `col` of `row`; the cursor stays.
  void chars(std::string& out, char op, int row, int col, int n) {
    move(out, col, row);
    out += "\x1b[" + (n > 1 ? std::to_string(n) : "") + op;
    auto first = shown_.begin() + long(row * shown_cols_), end = first + shown_cols_;
    auto sfirst = stale_.begin() + long(row * shown_cols_), send = sfirst + shown_cols_;
    if (op == 'P') {
      std::copy(first + col + n, end, first + col);
      std::copy(sfirst + col + n, send, sfirst + col);
      std::fill(send - n, send, true);
    } else {
      std::copy_backward(first + col, end - n, end);
      std::copy_backward(sfirst + col, send - n, send);
      std::fill(sfirst + col, sfirst + col + n, true);
    }
  }

  // Cells of a row that differ between the screen's row `row` and the shown row
  // `from`, counting no further than `limit`.
  int row_difference(const TextScreen& screen, int row, int from, int limit) const {
    int n = 0;
    const Cell* want = &screen.cells()[size_t(row * shown_cols_)];
    for (int c = 0; c < shown_cols_ && n <= limit; ++c) {
      size_t i = size_t(from * shown_cols_ + c);
      if (stale_[i] || want[c] != shown_[i]) ++n;
    }
    return n;
  }

  // Finds the run of rows that most cheaply comes from rows already shown a few lines
  // away (a window scrolled) and moves them there; the rows around it are repaired by
  // the cell comparison. True when rows were moved.
  bool scroll_rows(std::string& out, const TextScreen& screen) {
    const int rows = screen.rows(), cols = screen.cols();
    std::vector<int> damaged;
    for (int r = 0; r < rows; ++r)
      if (!screen.damage(r).empty()) damaged.push_back(r);
    if (damaged.size() < 3) return false;
    // What each row costs where it is.
    std::vector<int> here(size_t(rows), 0);
    for (int r : damaged) here[size_t(r)] = row_difference(screen, r, r, cols);
    const int near = cols / 8;  // a moved row may differ in this many cells (beside the window)
    // Roughly the bytes a row costs: a move, then its changed cells.
    auto cost = [](int cells) { return cells == 0 ? 0 : 8 + cells; };
    // The moves cost a few dozen bytes and the frame becomes one synchronized piece.
    int best_saving = 48, best_lo = 0, best_hi = -1, best_by = 0;
    for (int by = -(rows - 2); by <= rows - 2; ++by) {
      if (by == 0) continue;
      // Screen row r shows what row r - by showed.
      int run_lo = -1, saving = 0;
      for (int r = 0; r <= rows; ++r) {
        int from = r - by;
        int moved = r < rows && from >= 0 && from < rows ? row_difference(screen, r, from, near) : near + 1;
        int stay = r < rows && !screen.damage(r).empty() ? here[size_t(r)] : 0;
        if (moved <= near && moved <= stay) {
          if (run_lo < 0) run_lo = r, saving = 0;
          saving += cost(stay) - cost(moved);
          continue;
        }
        if (run_lo >= 0 && saving > best_saving)
          best_saving = saving, best_lo = run_lo, best_hi = r - 1, best_by = by;
        run_lo = -1;
      }
    }
    if (best_hi < 0) return false;
    // The span covers where the rows come from and where they go.
    int lo = best_by > 0 ? best_lo - best_by : best_lo, hi = best_by > 0 ? best_hi : best_hi - best_by;
    move_span(lo, hi, best_by, term_rows_,
              [&](bool insert, int at, int n) { lines(out, insert ? 'L' : 'M', at, n); });
    // The rows moved, and any the operations blanked (at the foot of the screen).
    for (int r = 0; r < rows; ++r)
      if ((r >= lo && r <= hi) || stale_[size_t(r * cols)]) whole_row_[size_t(r)] = true;
    return true;
  }

  // Within the changed span [first, last] of a row: a part that is the shown row moved
  // a few cells sideways (a character typed or deleted in a line) moves there; the rest
  // is drawn. True when cells were moved.
  bool shift_cells(std::string& out, const TextScreen& screen, int row, int first, int last) {
    if (last - first < 16) return false;
    // Worth the two operations (about 20 bytes) only when it spares more cells.
    int best_saving = 16, best_lo = 0, best_hi = -1, best_by = 0;
    auto shown = [&](int c) { size_t i = size_t(row * shown_cols_ + c); return stale_[i] ? Cell{0, 0} : shown_[i]; };
    auto fresh = [&](int c) { size_t i = size_t(row * shown_cols_ + c); return !stale_[i] && screen.at(c, row) == shown_[i]; };
    for (int by = -8; by <= 8; ++by) {
      if (by == 0) continue;
      int n = std::abs(by);
      // Right: cell c shows what c - n showed, from first + n on. Left: from first on,
      // cell c shows what c + n showed.
      int c = by > 0 ? first + n : first, saving = 0, end = -1;
      for (; c <= last && c - by <= last && c - by >= 0 && !stale_[size_t(row * shown_cols_ + c - by)] &&
             screen.at(c, row) == shown(c - by);
           ++c) {
        if (!fresh(c)) ++saving;
        end = c;
      }
      if (end >= 0 && saving > best_saving) {
        best_saving = saving, best_by = by;
        best_lo = first, best_hi = by > 0 ? end : end + n;
      }
    }
    if (best_hi < 0) return false;
    move_span(best_lo, best_hi, best_by, term_cols_,
              [&](bool insert, int at, int n) { chars(out, insert ? '@' : 'P', row, at, n); });
    return true;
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
  bool erase_with_background_;  // erased cells take the pen's background (terminfo bce)
  bool repeat_;                 // CSI n b repeats the glyph just written (terminfo rep)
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
  std::vector<uint8_t> stale_;   // cells whose shown_ entry says nothing (blanked, never drawn)
  std::vector<bool> whole_row_;  // this frame: rows compared in full, not only their damage
  int cur_row_ = -1, cur_col_ = -1;  // where the terminal's cursor is; -1: not known
  std::chrono::steady_clock::time_point last_frame_;
  struct Glyph {
    char bytes[4];
    uint8_t size;
  };
  std::array<Glyph, 256> glyphs_{};  // what each PC character is sent as
};

}  // namespace

std::unique_ptr<Display> make_terminal_display(const TerminalOptions& options, std::string& error) {
  if (!isatty(options.out_fd)) {
    error = "the output is not a terminal";
    return nullptr;
  }
  screen_terminfo::Abilities abilities;
  if (!screen_terminfo::terminal_type_usable(error, abilities)) return nullptr;
  return std::make_unique<TerminalDisplay>(options, locale_is_utf8(), abilities);
}

std::unique_ptr<Display> make_terminal_display(std::string& error) {
  return make_terminal_display(TerminalOptions{}, error);
}

}  // namespace screen
