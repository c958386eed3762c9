// The edit box: a gap buffer with the cursor kept as an offset and a line number, so
// nothing walks the whole text on a key press; only the rows that changed are drawn.
#include <algorithm>
#include <cctype>

#include "platform/toolkit/boxes.h"
#include "platform/toolkit/commands.h"
#include "platform/toolkit/editbox.h"
#include "platform/toolkit/gap_buffer.h"
#include "platform/toolkit/internal.h"

namespace tk {

struct EditData {
  GapBuffer text;
  size_t cursor = 0;
  int line = 0;              // of the cursor, from 0
  size_t top_offset = 0;     // start of the first visible line
  int top_line = 0;
  int left_col = 0;          // first visible display column
  int total_lines = 1;
  int want_col = -1;         // column kept while moving up and down
  bool changed = false;
  bool insert = true;
  bool wrap = true;
  bool marked = false;
  size_t mark_begin = 0, mark_end = 0, anchor = 0;
  bool mouse_marking = false;
  std::string undo_text;
  size_t undo_pos = 0;
  bool has_undo = false;
  bool undo_merging = false;  // a run of single-character deletions grows one undo
};

void destroy_edit_data(EditData* d) { delete d; }

void reset_edit_state();

namespace {

// The clipboard and the last search belong to the session: init_message_system clears them.
std::string g_clipboard;
struct SearchState {
  std::string text;
  std::string replacement;
  bool match_case = false;
  bool replace_all = false;
  bool replacing = false;
} g_search;

}  // namespace

void reset_edit_state() {
  g_clipboard.clear();
  g_search = SearchState{};
}

namespace {

EditData& data(Window w) {
  if (!w->edit) w->edit.reset(new EditData);
  return *w->edit;
}

bool multi(Window w) { return w->attrib & kMultiLine; }
bool read_only(Window w) { return w->attrib & kReadOnly; }
int limit_of(Window w) { return w->control ? state_of(*w->control).limit : 0; }

// Lines may be megabytes long: these jump from line feed to line feed and from tab to
// tab rather than stepping through every character.
size_t line_start(const EditData& d, size_t pos) { return d.text.find_back(0, pos, '\n'); }
size_t line_end(const EditData& d, size_t pos) { return d.text.find(pos, d.text.size(), '\n'); }

int tab() { return std::max(g().tab_width, 1); }

int display_col(const EditData& d, size_t start, size_t pos) {
  int col = 0;
  for (size_t i = start; i < pos;) {
    size_t t = d.text.find(i, pos, '\t');
    col += int(t - i);
    if (t == pos) break;
    col = (col / tab() + 1) * tab();
    i = t + 1;
  }
  return col;
}

// The offset on the line starting at `start` nearest display column `col` (a tab
// covering `col` gives its own offset); its display column in `at`.
size_t offset_at_col(const EditData& d, size_t start, int col, int* at = nullptr) {
  size_t end = line_end(d, start);
  int c = 0;
  size_t i = start;
  while (i < end && c < col) {
    size_t t = d.text.find(i, end, '\t');
    if (c + int(t - i) >= col) { i += size_t(col - c); c = col; break; }
    c += int(t - i);
    i = t;
    if (i == end) break;
    int next = (c / tab() + 1) * tab();
    if (next > col) break;
    c = next;
    ++i;
  }
  if (at) *at = c;
  return i;
}

int line_of(const EditData& d, size_t pos) {
  if (pos >= d.cursor) return d.line + int(d.text.count_newlines(d.cursor, pos));
  return d.line - int(d.text.count_newlines(pos, d.cursor));
}

int rows_of(Window w) { return std::max(client_rect(w).height(), 1); }
int cols_of(Window w) { return std::max(client_rect(w).width(), 1); }

// Moves the first visible line so the cursor shows; true when the view moved.
bool scroll_to_cursor(Window w) {
  EditData& d = data(w);
  bool moved = false;
  int rows = rows_of(w);
  if (d.line < d.top_line || d.line >= d.top_line + rows) {
    int target = d.line < d.top_line ? d.line : d.line - rows + 1;
    // Walk from whichever is nearer: the old top or the cursor.
    if (std::abs(target - d.top_line) < std::abs(d.line - target)) {
      size_t off = d.top_offset;
      int l = d.top_line;
      while (l < target) { off = line_end(d, off) + 1; ++l; }
      while (l > target) { off = line_start(d, off - 1); --l; }
      d.top_offset = off;
    } else {
      size_t off = line_start(d, d.cursor);
      int l = d.line;
      while (l > target) { off = line_start(d, off - 1); --l; }
      d.top_offset = off;
    }
    d.top_line = target;
    moved = true;
  }
  int col = display_col(d, line_start(d, d.cursor), d.cursor);
  int cols = cols_of(w);
  if (col < d.left_col) { d.left_col = col; moved = true; }
  if (col >= d.left_col + cols) { d.left_col = col - cols + 1; moved = true; }
  return moved;
}

void paint_row(Window w, int row, size_t start) {
  EditData& d = data(w);
  Rect c = client_rect(w);
  uint8_t std_a = class_attr(w, kStd), sel_a = class_attr(w, kSelect);
  int width = c.width();
  size_t n = d.text.size();
  bool past_end = start > n || (row > 0 && start == n + 1);
  int col = 0;
  size_t i = past_end || d.left_col == 0 ? start : offset_at_col(d, start, d.left_col, &col);
  int x = 0;
  while (!past_end && i < n && d.text.at(i) != '\n' && x < width) {
    char ch = d.text.at(i);
    int next = ch == '\t' ? (col / tab() + 1) * tab() : col + 1;
    bool in_mark = d.marked && i >= d.mark_begin && i < d.mark_end;
    for (int k = col; k < next && x < width; ++k) {
      if (k >= d.left_col) {
        put_cell(w, c.left + x, c.top + row, ch == '\t' ? ' ' : uint8_t(ch), in_mark ? sel_a : std_a);
        ++x;
      }
    }
    col = next;
    ++i;
  }
  for (; x < width; ++x) put_cell(w, c.left + x, c.top + row, ' ', std_a);
}

// The start offset of each visible row (npos past the end of the text).
void paint_rows(Window w, int from, int to) {
  EditData& d = data(w);
  to = std::min(to, client_rect(w).height() - 1);  // a window sized to its frame has none
  size_t off = d.top_offset;
  size_t n = d.text.size();
  for (int row = 0; row <= to; ++row) {
    if (row >= from) {
      if (off == std::string::npos) {
        Rect c = client_rect(w);
        put_text(w, c.left, c.top + row, "", class_attr(w, kStd), c.width());
      } else {
        paint_row(w, row, off);
      }
    }
    if (row < to && off != std::string::npos) {
      size_t e = line_end(d, off);
      off = e < n ? e + 1 : std::string::npos;
    }
  }
}

void update_cursor_place(Window w) {
  EditData& d = data(w);
  Rect c = client_rect(w);
  int col = display_col(d, line_start(d, d.cursor), d.cursor) - d.left_col;
  place_cursor(w, c.left + col, c.top + d.line - d.top_line);
}

// The scroll bars follow the cursor's line and the view's first column; drawn when
// they moved or with `always`.
void update_scroll_bars(Window w, bool always) {
  EditData& d = data(w);
  bool moved = w->scroll_total != d.total_lines || w->scroll_pos != d.line || w->hscroll_pos != d.left_col;
  w->scroll_total = d.total_lines;
  w->scroll_pos = d.line;
  w->hscroll_total = std::max(80, d.left_col + 1);  // the thumb stays on a view far right
  w->hscroll_pos = d.left_col;
  if (multi(w) && (always || moved)) draw_scroll_bars(w);
}

void paint_all(Window w) {
  paint_rows(w, 0, rows_of(w) - 1);
  update_scroll_bars(w, true);
  update_cursor_place(w);
}

// After a change or a move: redraw what is needed and tell the window the cursor moved.
void refresh(Window w, bool whole, int row_only = -1) {
  if (scroll_to_cursor(w)) whole = true;
  if (whole) {
    paint_all(w);
  } else {
    if (row_only >= 0) paint_rows(w, row_only, row_only);
    update_scroll_bars(w, false);
  }
  update_cursor_place(w);
  send_message(w, Msg::KeyboardCursor, w->cursor_col, w->cursor_row);
}

void set_cursor_offset(Window w, size_t pos) {
  EditData& d = data(w);
  pos = std::min(pos, d.text.size());
  d.line = line_of(d, pos);
  d.cursor = pos;
}

void unmark(EditData& d) { d.marked = false; d.mark_begin = d.mark_end = 0; }

void remember_deleted(EditData& d, size_t pos, std::string text, bool merge) {
  if (merge && d.undo_merging && d.has_undo) {
    if (pos + text.size() == d.undo_pos) {  // backspace: text before the kept one
      d.undo_text = text + d.undo_text;
      d.undo_pos = pos;
      return;
    }
    if (pos == d.undo_pos) {  // delete: text after it
      d.undo_text += text;
      return;
    }
  }
  d.undo_text = std::move(text);
  d.undo_pos = pos;
  d.has_undo = true;
  d.undo_merging = merge;
}

// After [from, to) holding `lines` line feeds was erased (the cursor not after it): the
// first visible line moves with text taken from above it; cut into, it starts where the
// cut did.
void keep_top_after_erase(EditData& d, size_t from, size_t to, int lines) {
  if (d.top_offset >= to) {
    d.top_offset -= to - from;
    d.top_line -= lines;
    // A line feed erased just above the view joins its first line to the one before.
    d.top_offset = line_start(d, d.top_offset);
  } else if (d.top_offset > from) {
    d.top_offset = line_start(d, from);
    d.top_line = line_of(d, d.top_offset);
  }
}

// Offsets kept across an edit (the mark, the mouse's anchor) move with the text after
// the edit and stay inside it.
void follow_erase(size_t& pos, size_t from, size_t to) {
  if (pos >= to) pos -= to - from;
  else if (pos > from) pos = from;
}

void erase_range(Window w, size_t from, size_t to, bool merge) {
  EditData& d = data(w);
  if (to <= from) return;
  follow_erase(d.anchor, from, to);
  follow_erase(d.mark_begin, from, to);
  follow_erase(d.mark_end, from, to);
  std::string gone = d.text.substr(from, to - from);
  int lines = int(std::count(gone.begin(), gone.end(), '\n'));
  if (d.cursor > from) set_cursor_offset(w, from);
  d.text.erase(from, to - from);
  d.total_lines -= lines;
  remember_deleted(d, from, std::move(gone), merge);
  d.changed = true;
  keep_top_after_erase(d, from, to, lines);
}

void insert_at_cursor(Window w, std::string_view s) {
  EditData& d = data(w);
  for (size_t* pos : {&d.anchor, &d.mark_begin, &d.mark_end})
    if (*pos > d.cursor) *pos += s.size();
  d.text.insert(d.cursor, s);
  int lines = int(std::count(s.begin(), s.end(), '\n'));
  if (d.cursor < d.top_offset) {  // text above the view pushes it down
    d.top_offset += s.size();
    d.top_line += lines;
  }
  d.total_lines += lines;
  d.cursor += s.size();
  d.line += lines;
  d.changed = true;
}

bool delete_block(Window w) {
  EditData& d = data(w);
  if (!d.marked) return false;
  if (read_only(w)) { beep(); return true; }
  size_t b = d.mark_begin, e = d.mark_end;
  unmark(d);
  erase_range(w, b, e, false);
  return true;
}

// Word wrap: a line grown past the right edge breaks at its last blank before it.
bool wrap_line(Window w) {
  EditData& d = data(w);
  if (!multi(w) || !d.wrap) return false;
  int width = cols_of(w);
  size_t start = line_start(d, d.cursor);
  size_t end = line_end(d, d.cursor);
  if (display_col(d, start, end) < width) return false;
  size_t limit = offset_at_col(d, start, width);
  size_t blank = std::string::npos;
  for (size_t i = limit; i > start; --i)
    if (d.text.at(i - 1) == ' ') { blank = i - 1; break; }
  if (blank == std::string::npos) return false;
  size_t cursor = d.cursor;
  d.text.erase(blank, 1);
  d.text.insert(blank, "\n");
  ++d.total_lines;
  if (cursor > blank) ++d.line;
  return true;
}

void type_char(Window w, char ch) {
  EditData& d = data(w);
  if (read_only(w)) { beep(); return; }
  bool whole = false;
  if (d.marked) { delete_block(w); whole = true; }
  // Overwriting a character keeps the length, so a full field still takes it.
  bool over = !d.insert && d.cursor < d.text.size() && d.text.at(d.cursor) != '\n';
  int limit = limit_of(w);
  if (!multi(w) && limit && !over && int(d.text.size()) >= limit) { beep(); refresh(w, whole, 0); return; }
  d.undo_merging = false;
  if (over) {
    follow_erase(d.anchor, d.cursor, d.cursor + 1);
    d.text.erase(d.cursor, 1);
  }
  insert_at_cursor(w, std::string_view(&ch, 1));
  if (wrap_line(w)) whole = true;
  d.want_col = -1;
  refresh(w, whole, d.line - d.top_line);
}

bool is_word(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Cursor keys; true when `k` was one. Shift extends the marked block.
bool move_key(Window w, KeyCode k) {
  EditData& d = data(w);
  bool shift = (k & 0xFF00) == kShifted;
  KeyCode base = shift ? extended(uint8_t(k)) : k;
  size_t old = d.cursor;
  size_t n = d.text.size();
  int rows = rows_of(w);
  bool shifted_view = false;
  auto vertical = [&](int lines) {
    size_t start = line_start(d, d.cursor);
    if (d.want_col < 0) d.want_col = display_col(d, start, d.cursor);
    int target = std::clamp(d.line + lines, 0, d.total_lines - 1);
    size_t off = start;
    int l = d.line;
    while (l < target) { off = line_end(d, off) + 1; ++l; }
    while (l > target) { off = line_start(d, off - 1); --l; }
    d.cursor = offset_at_col(d, off, d.want_col);
    d.line = target;
  };
  switch (base) {
    case key::kLeft:
      if (d.cursor > 0) set_cursor_offset(w, d.cursor - 1);
      d.want_col = -1;
      break;
    case key::kRight:
      if (d.cursor < n) set_cursor_offset(w, d.cursor + 1);
      d.want_col = -1;
      break;
    case key::kUp: vertical(-1); break;
    case key::kDown: vertical(1); break;
    case key::kPgUp:
    case key::kPgDn: {
      // A page: the view moves as far as the cursor, which keeps its row on the screen.
      int dir = base == key::kPgUp ? -1 : 1;
      int target_top = std::clamp(d.top_line + dir * rows, 0, std::max(d.total_lines - rows, 0));
      while (d.top_line < target_top) { d.top_offset = line_end(d, d.top_offset) + 1; ++d.top_line; }
      while (d.top_line > target_top) { d.top_offset = line_start(d, d.top_offset - 1); --d.top_line; }
      vertical(dir * rows);
      shifted_view = true;
      break;
    }
    case key::kHome: d.cursor = line_start(d, d.cursor); d.want_col = -1; break;
    case key::kEnd: d.cursor = line_end(d, d.cursor); d.want_col = -1; break;
    case key::kCtrlHome: d.cursor = 0; d.line = 0; d.want_col = -1; break;
    case key::kCtrlEnd: d.cursor = n; d.line = d.total_lines - 1; d.want_col = -1; break;
    case key::kCtrlLeft: {
      size_t p = d.cursor;
      while (p > 0 && !is_word(d.text.at(p - 1))) --p;
      while (p > 0 && is_word(d.text.at(p - 1))) --p;
      set_cursor_offset(w, p);
      d.want_col = -1;
      break;
    }
    case key::kCtrlRight: {
      size_t p = d.cursor;
      while (p < n && is_word(d.text.at(p))) ++p;
      while (p < n && !is_word(d.text.at(p))) ++p;
      set_cursor_offset(w, p);
      d.want_col = -1;
      break;
    }
    default:
      return false;
  }
  bool whole = shifted_view;
  if (shift) {
    if (!d.marked || (old != d.mark_begin && old != d.mark_end)) d.anchor = old;
    else d.anchor = old == d.mark_begin ? d.mark_end : d.mark_begin;
    d.marked = d.cursor != d.anchor;
    d.mark_begin = std::min(d.anchor, d.cursor);
    d.mark_end = std::max(d.anchor, d.cursor);
    whole = true;
  } else if (d.marked) {
    unmark(d);
    whole = true;
  }
  refresh(w, whole);
  return true;
}

void reflow_paragraph(Window w) {
  EditData& d = data(w);
  if (read_only(w)) { beep(); return; }
  auto blank_line = [&](size_t start) {
    size_t e = line_end(d, start);
    for (size_t i = start; i < e; ++i)
      if (d.text.at(i) != ' ' && d.text.at(i) != '\t') return false;
    return true;
  };
  size_t begin = line_start(d, d.cursor);
  if (blank_line(begin)) return;
  while (begin > 0) {
    size_t prev = line_start(d, begin - 1);
    if (blank_line(prev)) break;
    begin = prev;
  }
  size_t end = line_end(d, d.cursor);
  while (end < d.text.size()) {
    size_t next = end + 1;
    if (blank_line(next)) break;
    end = line_end(d, next);
  }
  std::string para = d.text.substr(begin, end - begin);
  std::string words, out;
  // Keep the first line's indent.
  size_t indent = para.find_first_not_of(' ');
  std::string lead = para.substr(0, indent == std::string::npos ? 0 : indent);
  std::vector<std::string> list;
  std::string word;
  for (char c : para) {
    if (c == ' ' || c == '\n' || c == '\t') {
      if (!word.empty()) list.push_back(std::move(word)), word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) list.push_back(word);
  int width = cols_of(w) - 1;
  std::string line = lead;
  for (const std::string& wd : list) {
    if (line.size() > lead.size() && int(line.size() + 1 + wd.size()) > width) {
      out += line + '\n';
      line.clear();
    }
    if (!line.empty() && line.size() > (out.empty() ? lead.size() : 0)) line += ' ';
    line += wd;
  }
  out += line;
  set_cursor_offset(w, begin);
  follow_erase(d.anchor, begin, end);
  d.text.erase(begin, end - begin);
  int lines = int(std::count(para.begin(), para.end(), '\n'));
  d.total_lines -= lines;
  keep_top_after_erase(d, begin, end, lines);
  insert_at_cursor(w, out);
  unmark(d);
  refresh(w, true);
}

void undo(Window w) {
  EditData& d = data(w);
  if (!d.has_undo || read_only(w)) { beep(); return; }
  set_cursor_offset(w, std::min(d.undo_pos, d.text.size()));
  std::string t = std::move(d.undo_text);
  d.has_undo = false;
  d.undo_text.clear();
  insert_at_cursor(w, t);
  unmark(d);
  refresh(w, true);
}

size_t offset_of(const EditData& d, int line, int col) {
  // line and col from 1
  size_t off = 0;
  int l = 0;
  if (line - 1 >= d.line) { off = line_start(d, d.cursor); l = d.line; }
  while (l < line - 1 && off < d.text.size()) { off = line_end(d, off) + 1; ++l; }
  off = std::min(off, d.text.size());
  return std::min(off + size_t(std::max(col - 1, 0)), line_end(d, off));
}

void click_to(Window w, int col, int row) {
  EditData& d = data(w);
  Rect c = client_rect(w);
  int target = std::clamp(d.top_line + row - c.top, 0, d.total_lines - 1);
  size_t off = d.top_offset;
  int l = d.top_line;
  while (l < target) { off = line_end(d, off) + 1; ++l; }
  d.cursor = offset_at_col(d, off, d.left_col + col - c.left);
  d.line = target;
  d.want_col = -1;
}

}  // namespace

// --- Interface ------------------------------------------------------------------------

std::string edit_state_fault(Window w) {
  const EditData& d = data(w);
  size_t n = d.text.size();
  auto line_at = [&](size_t pos) { return int(d.text.count_newlines(0, pos)); };
  if (d.cursor > n) return "the cursor is past the end";
  if (d.anchor > n) return "the mouse's anchor is past the end";
  if (d.marked && (d.mark_begin > d.mark_end || d.mark_end > n)) return "the mark is outside the text";
  if (d.top_offset > n) return "the first visible line is past the end";
  if (d.total_lines != line_at(n) + 1) return "the line count is wrong";
  if (d.line != line_at(d.cursor)) return "the cursor's line is wrong";
  if (d.top_offset != line_start(d, d.top_offset)) return "the view starts inside a line";
  if (d.top_line != line_at(d.top_offset)) return "the first visible line's number is wrong";
  return "";
}

namespace {
// After the text was replaced: cursor and view at the start, nothing marked or to undo.
void reset_after_new_text(Window w) {
  EditData& d = data(w);
  d.cursor = 0;
  d.line = 0;
  d.top_offset = 0;
  d.top_line = 0;
  d.left_col = 0;
  d.total_lines = 1 + int(d.text.count_newlines(0, d.text.size()));
  d.changed = false;
  unmark(d);
  d.has_undo = false;
  if (w->alive && is_visible(w)) paint_all(w);
}
}  // namespace

void set_edit_text(Window w, std::string_view text) {
  data(w).text.assign(text);
  reset_after_new_text(w);
}

void set_edit_buffer(Window w, std::vector<char>&& text) {
  data(w).text.adopt(std::move(text));
  reset_after_new_text(w);
}

std::string edit_text(Window w) { return data(w).text.text(); }
size_t edit_text_length(Window w) { return data(w).text.size(); }
bool text_changed(Window w) { return data(w).changed; }
void set_text_changed(Window w, bool changed) { data(w).changed = changed; }
bool insert_mode(Window w) { return data(w).insert; }
void set_insert_mode(Window w, bool insert) { data(w).insert = insert; }
void show_insert_cursor(bool insert) { g().insert_cursor = insert; }
bool word_wrap(Window w) { return data(w).wrap; }
void set_word_wrap(Window w, bool wrap) { data(w).wrap = wrap; }
void set_tab_width(int width) {
  g().tab_width = width;
  if (g().host) g().repaint_needed = true;
}
int tab_width() { return g().tab_width; }

int current_line(Window w) { return data(w).line + 1; }
int current_column(Window w) {
  EditData& d = data(w);
  return display_col(d, line_start(d, d.cursor), d.cursor) + 1;
}

void set_cursor_position(Window w, int line, int column) {
  EditData& d = data(w);
  size_t off = offset_of(d, line, 1);
  set_cursor_offset(w, off);
  d.cursor = offset_at_col(d, off, column - 1);
  refresh(w, true);
}

Block marked_block(Window w) {
  EditData& d = data(w);
  if (!d.marked) return Block{};
  auto pos = [&](size_t off, int& line, int& col) {
    line = line_of(d, off) + 1;
    col = int(off - line_start(d, off)) + 1;
  };
  Block b;
  pos(d.mark_begin, b.begin_line, b.begin_col);
  pos(d.mark_end, b.end_line, b.end_col);
  return b;
}

void mark_block(Window w, Block b) {
  EditData& d = data(w);
  if (!b.marked()) { unmark(d); return; }
  size_t x = offset_of(d, b.begin_line, b.begin_col), y = offset_of(d, b.end_line, b.end_col);
  d.mark_begin = std::min(x, y);
  d.mark_end = std::max(x, y);
  d.marked = d.mark_end > d.mark_begin;
  if (w->alive && is_visible(w)) paint_all(w);
}

void unmark_block(Window w) {
  unmark(data(w));
  if (w->alive && is_visible(w)) paint_all(w);
}

std::string block_text(Window w) {
  EditData& d = data(w);
  return d.marked ? d.text.substr(d.mark_begin, d.mark_end - d.mark_begin) : "";
}

bool copy_to_clipboard(Window w) {
  if (!data(w).marked) return false;
  g_clipboard = block_text(w);
  return true;
}

bool paste_from_clipboard(Window w) {
  if (g_clipboard.empty() || read_only(w)) return false;
  EditData& d = data(w);
  if (d.marked) delete_block(w);
  std::string t = g_clipboard;
  if (!multi(w)) {
    t = t.substr(0, t.find('\n'));
    int limit = limit_of(w);
    if (limit) t = t.substr(0, size_t(std::max(limit - int(d.text.size()), 0)));
  }
  insert_at_cursor(w, t);
  refresh(w, true);
  return true;
}

bool clipboard_has_text() { return !g_clipboard.empty(); }
const std::string& clipboard_text() { return g_clipboard; }
void set_clipboard_text(std::string_view text) { g_clipboard = std::string(text); }
bool can_undo(Window w) { return data(w).has_undo; }

// --- Search and replace ------------------------------------------------------------

namespace {

size_t find_from(Window w, size_t from) {
  EditData& d = data(w);
  if (g_search.text.empty()) return std::string::npos;
  if (from > d.text.size()) return std::string::npos;
  std::string_view rest = d.text.text_from(from);
  if (g_search.match_case) {
    size_t at = rest.find(g_search.text);
    return at == std::string::npos ? at : from + at;
  }
  auto it = std::search(rest.begin(), rest.end(), g_search.text.begin(), g_search.text.end(),
                        [](char a, char b) {
                          return std::toupper(static_cast<unsigned char>(a)) ==
                                 std::toupper(static_cast<unsigned char>(b));
                        });
  return it == rest.end() ? std::string::npos : from + size_t(it - rest.begin());
}

void show_match(Window w, size_t at) {
  EditData& d = data(w);
  set_cursor_offset(w, at);
  d.marked = true;
  d.mark_begin = at;
  d.mark_end = at + g_search.text.size();
  d.want_col = -1;
  refresh(w, true);
}

void no_match() { message_box("Search/Replace Text", "No match found"); }

void run_search(Window w, size_t from) {
  size_t at = find_from(w, from);
  if (at == std::string::npos) {
    no_match();
    return;
  }
  if (!g_search.replacing) {
    show_match(w, at);
    return;
  }
  EditData& d = data(w);
  bool any = false;
  // Replacing every match shows only the end result: a large text may hold millions.
  while (at != std::string::npos) {
    any = true;
    bool yes = true;
    if (!g_search.replace_all) {
      show_match(w, at);
      yes = yes_no_box("Replace the text?");
      if (!w->alive) return;
      unmark(d);
    }
    size_t next = at + 1;
    if (yes && !read_only(w)) {
      erase_range(w, at, at + g_search.text.size(), false);
      set_cursor_offset(w, at);
      insert_at_cursor(w, g_search.replacement);
      next = at + g_search.replacement.size();
      if (!g_search.replace_all) refresh(w, true);
    }
    at = find_from(w, next);
  }
  if (!any) no_match();
  refresh(w, true);
}

bool ask(bool replace) {
  Dialog* dlg = replace ? box_dialogs().replace_text : box_dialogs().search_text;
  set_control_text(*dlg, ID_SEARCHFOR, g_search.text);
  set_checked(*dlg, ID_MATCHCASE, g_search.match_case);
  if (replace) {
    set_control_text(*dlg, ID_REPLACEWITH, g_search.replacement);
    set_checked(*dlg, ID_REPLACEALL, g_search.replace_all);
  }
  if (!run_dialog(*dlg, true, nullptr)) return false;
  g_search.text = control_text(*dlg, ID_SEARCHFOR);
  g_search.match_case = is_checked(*dlg, ID_MATCHCASE);
  if (replace) {
    g_search.replacement = control_text(*dlg, ID_REPLACEWITH);
    g_search.replace_all = is_checked(*dlg, ID_REPLACEALL);
  }
  g_search.replacing = replace;
  return !g_search.text.empty();
}

}  // namespace

void search_text(Window w) {
  if (ask(false)) run_search(w, data(w).cursor);
}

void replace_text(Window w) {
  if (ask(true)) run_search(w, data(w).cursor);
}

void search_next(Window w) {
  if (g_search.text.empty()) {
    search_text(w);
    return;
  }
  g_search.replacing = false;  // "next" finds; it never replaces
  run_search(w, data(w).cursor + 1);
}

// --- Class behaviour -----------------------------------------------------------------

int16_t edit_box_proc(Window w, Msg msg, Param p1, Param p2) {
  EditData& d = data(w);
  switch (msg) {
    case Msg::Create:
      d.wrap = multi(w);
      if (w->control) control_to_window(*w->control);
      else set_edit_text(w, w->lines.empty() ? "" : w->lines[0]);
      return 1;
    case Msg::SetText: {
      const char* t = param_text(p1);
      set_edit_text(w, t ? t : "");
      return 1;
    }
    case Msg::Paint:
      paint_all(w);
      return 1;
    case Msg::Border:
      draw_frame(w);
      if (multi(w)) draw_scroll_bars(w);
      return 1;
    case Msg::SetFocus:
      if (p1) {
        w->wants_cursor = true;
        update_cursor_place(w);
        g().insert_cursor = d.insert;
      } else {
        w->wants_cursor = false;
        if (!multi(w) && d.marked) {
          unmark(d);
          paint_all(w);
        }
      }
      if (w->control) notify(w, p1 ? kEnterFocus : kLeaveFocus);
      return normal_proc(w, msg, p1, p2);
    case Msg::KeyboardCursor:
      place_cursor(w, int(p1), int(p2));
      return 1;
    case Msg::Keyboard: {
      KeyCode k = KeyCode(p1);
      if (g().dragging) return normal_proc(w, msg, p1, p2);
      if (move_key(w, k)) return 1;
      bool in_dialog = w->control != nullptr;
      // Keys that are menu accelerators in a document go to the menu first.
      bool menu_key = k == key::kShiftDel || k == key::kCtrlIns || k == key::kShiftIns ||
                      k == key::kAltBS;
      if (menu_key && !in_dialog && w->parent && send_message(w->parent, Msg::Keyboard, p1, p2))
        return 1;
      // Ins always switches the box; the menu's item (its accelerator) follows along.
      if (k == key::kIns && !in_dialog && w->parent) send_message(w->parent, Msg::Keyboard, p1, p2);
      switch (k) {
        case key::kIns:
          d.insert = !d.insert;
          show_insert_cursor(d.insert);
          return 1;
        case key::kShiftDel:
          if (copy_to_clipboard(w)) { delete_block(w); refresh(w, true); }
          return 1;
        case key::kCtrlIns:
          copy_to_clipboard(w);
          return 1;
        case key::kShiftIns:
          paste_from_clipboard(w);
          return 1;
        case key::kAltBS:
          undo(w);
          return 1;
        case key::kDel:
          if (read_only(w)) { beep(); return 1; }
          if (delete_block(w)) { refresh(w, true); return 1; }
          if (d.cursor < d.text.size()) {
            bool nl = d.text.at(d.cursor) == '\n';
            erase_range(w, d.cursor, d.cursor + 1, true);
            refresh(w, nl, d.line - d.top_line);
          }
          return 1;
        case key::kBS:
          if (read_only(w)) { beep(); return 1; }
          if (delete_block(w)) { refresh(w, true); return 1; }
          if (d.cursor > 0) {
            bool nl = d.text.at(d.cursor - 1) == '\n';
            erase_range(w, d.cursor - 1, d.cursor, true);
            refresh(w, nl, d.line - d.top_line);
          }
          return 1;
        case key::kEnter:
          if (!multi(w)) {
            if (in_dialog) notify(w, kEditEnter);
            else if (w->parent) return send_message(w->parent, Msg::Keyboard, p1, p2);
            return 1;
          }
          if (read_only(w)) { beep(); return 1; }
          if (d.marked) delete_block(w);
          insert_at_cursor(w, "\n");
          d.want_col = -1;
          refresh(w, true);
          return 1;
        case key::kTab:
          if (!multi(w)) return normal_proc(w, msg, p1, p2);
          if (read_only(w)) { beep(); return 1; }
          {
            int col = display_col(d, line_start(d, d.cursor), d.cursor);
            int spaces = tab() - col % tab();
            for (int i = 0; i < spaces; ++i) type_char(w, ' ');
          }
          return 1;
        default:
          break;
      }
      if ((k >= 0x20 && k < 0x7F) || (k >= 0x80 && k <= 0xFF)) {
        type_char(w, char(k));
        return 1;
      }
      return normal_proc(w, msg, p1, p2);
    }
    case Msg::Command:
      switch (uint16_t(p1)) {
        case ID_UNDO: undo(w); return 1;
        case ID_CLEAR:
        case ID_DELETETEXT:
          if (delete_block(w)) refresh(w, true);
          return 1;
        case ID_PARAGRAPH: reflow_paragraph(w); return 1;
        case ID_SEARCH: search_text(w); return 1;
        case ID_REPLACE: replace_text(w); return 1;
        case ID_SEARCHNEXT: search_next(w); return 1;
        case ID_CUT:
          if (copy_to_clipboard(w)) { delete_block(w); refresh(w, true); }
          return 1;
        case ID_COPY:
          copy_to_clipboard(w);
          unmark_block(w);
          return 1;
        case ID_PASTE:
          paste_from_clipboard(w);
          return 1;
        default:
          return normal_proc(w, msg, p1, p2);
      }
    case Msg::LeftButton: {
      Rect c = client_rect(w);
      if (!c.contains(int(p1), int(p2))) return normal_proc(w, msg, p1, p2);
      if (g().focus != w) set_focus(w);
      click_to(w, int(p1), int(p2));
      d.anchor = d.cursor;
      d.mouse_marking = true;
      g().capture = w;
      bool had = d.marked;
      unmark(d);
      refresh(w, had);
      return 1;
    }
    case Msg::MouseMoved: {
      if (!d.mouse_marking) return 1;
      Rect c = client_rect(w);
      int col = std::clamp(int(p1), c.left, c.right), row = int(p2);
      // Dragging past the top or bottom scrolls.
      if (row < c.top && d.top_line > 0) { d.top_offset = line_start(d, d.top_offset - 1); --d.top_line; }
      if (row > c.bottom && d.top_line + rows_of(w) < d.total_lines) {
        d.top_offset = line_end(d, d.top_offset) + 1;
        ++d.top_line;
      }
      click_to(w, col, std::clamp(row, c.top, c.bottom));
      d.marked = d.cursor != d.anchor;
      d.mark_begin = std::min(d.anchor, d.cursor);
      d.mark_end = std::max(d.anchor, d.cursor);
      refresh(w, true);
      return 1;
    }
    case Msg::ButtonReleased:
      if (d.mouse_marking) {
        d.mouse_marking = false;
        if (g().capture == w) g().capture = nullptr;
      }
      return 1;
    case Msg::DoubleClick: {
      Rect c = client_rect(w);
      if (!c.contains(int(p1), int(p2))) return normal_proc(w, msg, p1, p2);
      click_to(w, int(p1), int(p2));
      size_t b = d.cursor, e = d.cursor, n = d.text.size();
      while (b > 0 && is_word(d.text.at(b - 1))) --b;
      while (e < n && is_word(d.text.at(e))) ++e;
      if (e > b) {
        d.marked = true;
        d.mark_begin = b;
        d.mark_end = e;
        set_cursor_offset(w, e);
      }
      refresh(w, true);
      return 1;
    }
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

}  // namespace tk
