/*
 * Turns text screens into text and back: numbered snapshots for a log, a plain report, and a
 * screen loaded from a text and an attribute file. The headless display keeps a copy of the screen
 * from its last snapshot and compares against it to decide whether a wait for input deserves a new
 * one; finish() adds the exit line and closes the log. Loading fills a separate cell array and
 * copies it to the screen as its last step, so a file with an error leaves the screen as it was.
 */
#include "platform/screen/screen_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "platform/base/strings.h"
#include "platform/screen/cp437.h"
#include "platform/screen/terminal.h"

namespace screen {

std::string format_snapshot(const TextScreen& screen, int number, bool attributes) {
  std::string out = "=== screen " + std::to_string(number) + " rows=" + std::to_string(screen.rows()) +
                    " cols=" + std::to_string(screen.cols()) + " cursor=" +
                    std::to_string(screen.cursor_col()) + "," + std::to_string(screen.cursor_row()) + "\n";
  for (int r = 0; r < screen.rows(); ++r) {
    for (int c = 0; c < screen.cols(); ++c) append_utf8(out, cp437_to_unicode(screen.at(c, r).ch));
    out += '\n';
  }
  if (attributes) {
    out += "=== attributes " + std::to_string(number) + "\n";
    static const char kHex[] = "0123456789ABCDEF";
    for (int r = 0; r < screen.rows(); ++r) {
      for (int c = 0; c < screen.cols(); ++c) {
        uint8_t a = screen.at(c, r).attr;
        // High half first, always two digits: attribute 1Fh prints as "1F" and 07h as "07".
        out += kHex[a >> 4];
        out += kHex[a & 15];
      }
      out += '\n';
    }
  }
  return out;
}

namespace {

// Appends to `lines`, which must come in empty: the byte-order mark is looked for only while no
// line has been stored. The file is opened in binary, so the CR of a CRLF ending is removed here.
bool read_lines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lines.empty() && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);  // byte-order mark
    lines.push_back(line);
  }
  // getline() also fails at the normal end of the file; only bad() means that reading went wrong.
  if (in.bad()) {
    error = path + ": cannot read: " + std::strerror(errno);
    return false;
  }
  return true;
}

using base::hex_digit;

}  // namespace

bool load_screen_contents(const std::string& text_path, const std::string& attrs_path,
                          TextScreen& screen, std::string& error) {
  std::vector<std::string> text, attrs;
  if (!read_lines(text_path, text, error)) return false;
  if (!attrs_path.empty() && !read_lines(attrs_path, attrs, error)) return false;
  auto where = [](const std::string& path, size_t row) { return path + ":" + std::to_string(row + 1) + ": "; };
  if (text.size() > size_t(screen.rows())) {
    error = where(text_path, size_t(screen.rows())) + "more than " + std::to_string(screen.rows()) + " rows";
    return false;
  }
  if (attrs.size() > size_t(screen.rows())) {
    error = where(attrs_path, size_t(screen.rows())) + "more than " + std::to_string(screen.rows()) + " rows";
    return false;
  }

  // Rows and columns that the files don't cover keep the default values of Cell.
  std::vector<Cell> cells(size_t(screen.cols() * screen.rows()));
  for (size_t r = 0; r < text.size(); ++r) {
    std::string_view s = text[r];
    int col = 0;
    while (!s.empty()) {
      char32_t cp;
      int n = decode_utf8(s, cp);
      if (n <= 0) {
        error = where(text_path, r) + "invalid UTF-8";
        return false;
      }
      auto ch = unicode_to_cp437(cp);
      if (!ch) {
        error = where(text_path, r) + "\"" + std::string(s.substr(0, size_t(n))) + "\" has no CP437 code";
        return false;
      }
      // Columns count characters, not bytes, so a two-byte UTF-8 character takes one cell. The
      // test comes before the store, which keeps a long line from spilling into the next row.
      if (col >= screen.cols()) {
        error = where(text_path, r) + "longer than " + std::to_string(screen.cols()) + " columns";
        return false;
      }
      cells[r * size_t(screen.cols()) + size_t(col++)].ch = *ch;
      s.remove_prefix(size_t(n));
    }
  }
  for (size_t r = 0; r < attrs.size(); ++r) {
    std::string_view s = attrs[r];
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    // Trailing blanks are gone by now, so what is left must be whole pairs. On 80 columns that is
    // at most 160 digits; a shorter row sets only its first cells.
    if (s.size() % 2 != 0) {
      error = where(attrs_path, r) + "odd number of hex digits";
      return false;
    }
    if (s.size() / 2 > size_t(screen.cols())) {
      error = where(attrs_path, r) + "more than " + std::to_string(screen.cols()) + " attributes";
      return false;
    }
    for (size_t c = 0; c < s.size() / 2; ++c) {
      int hi = hex_digit(s[2 * c]), lo = hex_digit(s[2 * c + 1]);
      if (hi < 0 || lo < 0) {
        error = where(attrs_path, r) + "\"" + std::string(s.substr(2 * c, 2)) + "\" is not a hex attribute";
        return false;
      }
      // Cells lie row by row: row 2, column 5 of an 80-column screen is index 165. The digits "1F"
      // give 1 << 4 | 15 = 1Fh.
      cells[r * size_t(screen.cols()) + c].attr = uint8_t(hi << 4 | lo);
    }
  }
  for (int r = 0; r < screen.rows(); ++r)
    for (int c = 0; c < screen.cols(); ++c) screen.put(c, r, cells[size_t(r * screen.cols() + c)]);
  return true;
}

namespace {

// Writes a snapshot whenever the program waits for input and the screen changed.
class HeadlessDisplay final : public Display {
 public:
  // Takes ownership of `log`, which may be null: the display then accepts the same calls and
  // writes nothing.
  HeadlessDisplay(FILE* log, std::string path, bool attributes)
      : log_(log), path_(std::move(path)), attributes_(attributes) {}
  ~HeadlessDisplay() override {
    // finish() sets log_ to null after closing it, so the file is closed only once; this covers a
    // display destroyed without finish().
    if (log_) fclose(log_);
  }

  void present(TextScreen&) override {}
  void input_wait(TextScreen& screen) override {
    if (differs(screen)) write_snapshot(screen);
  }
  // Writes a snapshot even if nothing changed, unlike input_wait().
  void snap(TextScreen& screen) override { write_snapshot(screen); }
  void beep() override { write("=== beep\n"); }
  void finish(TextScreen& screen, int exit_status) override {
    if (!log_) return;
    // Catches changes made since the last wait for input, so the log ends with the final screen.
    if (differs(screen)) write_snapshot(screen);
    write("=== exit " + std::to_string(exit_status) + "\n");
    // Closing can fail too, and is reported like a failed write. The stream is gone either way, so
    // log_ is cleared in both cases, and a second finish() does nothing.
    if (fclose(log_) != 0) report_failure();
    log_ = nullptr;
  }
  bool fits(int, int) const override { return true; }

 private:
  bool differs(const TextScreen& screen) const {
    // Number 0 means no snapshot yet, so the first one is always written. The dimensions need
    // their own test: 80 by 25 and 40 by 50 both have 2000 cells, and comparing cells alone could
    // take one for the other.
    return number_ == 0 || screen.cols() != cols_ || screen.rows() != rows_ ||
           screen.cursor_col() != cursor_col_ || screen.cursor_row() != cursor_row_ ||
           !std::ranges::equal(screen.cells(), cells_);
  }

  void write_snapshot(const TextScreen& screen) {
    if (!log_) return;
    write(format_snapshot(screen, ++number_, attributes_));
    // Remembers what differs() compares against, so each later wait is measured from this
    // snapshot, including one forced by snap().
    cols_ = screen.cols(), rows_ = screen.rows();
    cursor_col_ = screen.cursor_col(), cursor_row_ = screen.cursor_row();
    cells_ = screen.copy_cells();
  }

  // Flushed at once, so the log is complete up to the moment even if the run is killed.
  void write(const std::string& s) {
    // After the first failure nothing more is written, so the log breaks off there instead of
    // going on with a gap.
    if (!log_ || failed_) return;
    if (fwrite(s.data(), 1, s.size(), log_) != s.size() || fflush(log_) != 0) report_failure();
  }

  // Must be called right after the failing operation, as it reads errno. The message appears once
  // per display.
  void report_failure() {
    if (failed_) return;
    failed_ = true;
    fprintf(stderr, "%s: cannot write the screen log: %s\n", path_.c_str(), std::strerror(errno));
  }

  FILE* log_;
  std::string path_;
  bool attributes_;
  bool failed_ = false;
  int number_ = 0;
  int cols_ = 0, rows_ = 0, cursor_col_ = 0, cursor_row_ = 0;
  std::vector<Cell> cells_;
};

// A report shown nowhere: its last screen goes to standard output as plain text when
// the run ends, so `portinfo | less` shows it.
class ReportDisplay final : public NullDisplay {
 public:
  void finish(TextScreen& screen, int) override {
    std::string text = plain_text(screen);
    std::fflush(stdout);
    if (fwrite(text.data(), 1, text.size(), stdout) != text.size() || fflush(stdout) != 0)
      fprintf(stderr, "cannot write the report to standard output: %s\n", std::strerror(errno));
  }
};

}  // namespace

std::string plain_text(const TextScreen& screen) {
  std::string out;
  // Blank rows are appended as bare newlines, and those after the last row with text are cut off
  // at the end. With text in rows 0 and 3 only, rows 1 and 2 remain as empty lines and the rest
  // goes; a blank screen gives an empty string.
  size_t kept = 0;  // the text up to the last row that is not blank
  for (int r = 0; r < screen.rows(); ++r) {
    // Character 0 counts as blank here, like a space, but only at the end of a row.
    int end = screen.cols();
    while (end > 0 && (screen.at(end - 1, r).ch == ' ' || screen.at(end - 1, r).ch == 0)) --end;
    for (int c = 0; c < end; ++c) append_utf8(out, cp437_to_unicode(screen.at(c, r).ch));
    out += '\n';
    if (end > 0) kept = out.size();
  }
  out.resize(kept);
  return out;
}

std::unique_ptr<Display> make_report_display() { return std::make_unique<ReportDisplay>(); }

std::unique_ptr<Display> make_headless_display(const std::string& path, bool attributes,
                                               std::string& error) {
  FILE* log = nullptr;
  if (!path.empty()) {
    log = fopen(path.c_str(), "we");  // close-on-exec: children get no log
    if (!log) {
      error = path + ": cannot create the screen log: " + std::strerror(errno);
      return nullptr;
    }
  }
  return std::make_unique<HeadlessDisplay>(log, path, attributes);
}

std::unique_ptr<Display> make_headless_display(const std::string& path, bool attributes) {
  // The reason for a failure is dropped here; the caller sees only the null pointer.
  std::string error;
  return make_headless_display(path, attributes, error);
}

}  // namespace screen
