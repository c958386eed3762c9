/*
 * Turns the text of a screen log into snapshots and a list of events, and answers questions about
 * them. The parser walks the log once, line by line: a line starting with "=== " switches its
 * state, and other lines go to the snapshot that is open. Text stays UTF-8 as it was read and is
 * decoded only when a question is about cells, so a search compares bytes while columns count code
 * points.
 */
#include "platform/testing/snapshots.h"

#include <cstdio>
#include <sstream>

#include "platform/screen/cp437.h"

namespace qtest {

namespace {

std::u32string decode(std::string_view s) {
  std::u32string out;
  while (!s.empty()) {
    char32_t cp = 0;
    int n = screen::decode_utf8(s, cp);
    if (n <= 0) {  // a broken sequence stands for one cell
      cp = U'\uFFFD';
      n = 1;
    }
    out += cp;
    s.remove_prefix(size_t(n));
  }
  return out;
}

}  // namespace

int Snapshot::find(std::string_view text, int* col) const {
  for (size_t row = 0; row < rows.size(); ++row) {
    size_t at = rows[row].find(text);
    if (at == std::string::npos) continue;
    // The match is a byte offset, so the text before it is decoded and counted: in "┌─x " the x is
    // at byte 6 but in column 2.
    if (col) *col = int(decode(std::string_view(rows[row]).substr(0, at)).size());
    return int(row);
  }
  return -1;
}

std::u32string Snapshot::cells(int row) const {
  if (row < 0 || size_t(row) >= rows.size()) return {};
  return decode(rows[size_t(row)]);
}

uint8_t Snapshot::attr(int col, int row) const {
  if (row < 0 || size_t(row) >= attrs.size() || col < 0) return 0;
  const std::string& r = attrs[size_t(row)];
  if (size_t(col) * 2 + 2 > r.size()) return 0;
  return uint8_t(std::stoi(r.substr(size_t(col) * 2, 2), nullptr, 16));
}

const Snapshot* ScreenLog::first_with(std::string_view text) const {
  for (const Snapshot& s : screens)
    if (s.contains(text)) return &s;
  return nullptr;
}

const Snapshot& ScreenLog::last() const {
  static const Snapshot none;
  return screens.empty() ? none : screens.back();
}

int ScreenLog::count(std::string_view event) const {
  int n = 0;
  for (const auto& e : events) n += e == event;
  return n;
}

ScreenLog parse_screen_log(const std::string& text) {
  ScreenLog log;
  std::istringstream in(text);
  Snapshot* current = nullptr;
  bool in_attrs = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== screen ", 0) == 0) {
      // The pointer is taken anew with each snapshot, since growing the vector may move the
      // earlier ones.
      current = &log.screens.emplace_back();
      current->header = line;
      int rows = 0, cols = 0;
      std::sscanf(line.c_str(), "=== screen %d rows=%d cols=%d cursor=%d,%d", &current->number,
                  &rows, &cols, &current->cursor_col, &current->cursor_row);
      in_attrs = false;
      log.events.push_back("screen");
    } else if (line.rfind("=== attributes", 0) == 0) {
      in_attrs = true;
    } else if (line.rfind("=== ", 0) == 0) {
      // An event closes the snapshot, so plain lines after it are dropped until the next screen
      // header.
      current = nullptr;
      log.events.push_back(line.substr(4));
    } else if (current) {
      (in_attrs ? current->attrs : current->rows).push_back(line);
    }
  }
  return log;
}

}  // namespace qtest
