// The edit box's view over its text model: what part of the text shows, painting only
// the rows that changed, cursor motion, mouse marking, and a table from keys and
// commands to the editing they do.
#include <algorithm>

#include "platform/toolkit/boxes.h"
#include "platform/toolkit/commands.h"
#include "platform/toolkit/editbox.h"
#include "platform/toolkit/internal.h"
#include "platform/toolkit/text_model.h"

namespace tk {

// One box's state, made by data() on first use. The offset and line number in `top` must always
// name the same line start; code that edits the model passes the returned TextChange to follow()
// to keep that so.
struct EditData {
  TextModel model;
  TextPlace top;      // the first visible line: its start and number
  int left_col = 0;   // first visible display column
  // -1 means no column is being kept: the next vertical move takes it from the cursor. Horizontal
  // moves, typing and clicks set it back to -1.
  int want_col = -1;  // column kept while moving up and down
  bool insert = true;
  bool wrap = true;
  // Set by a button press in the client area and cleared by the release; mouse moves are ignored
  // while it is false.
  bool mouse_marking = false;
};

// EditData is defined only in this source file, so code that sees just a declaration has to free
// it here, where the destructor is known.
void destroy_edit_data(EditData* d) { delete d; }

namespace {

// The clipboard and the last search belong to the session: init_message_system clears them.
std::string g_clipboard;
// One search shared by all edit boxes. ask() fills it from a dialog, `replacing` picks the path
// run_search takes, and search_next reuses it without asking.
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

// Creates the state on demand, so every function here can be called before the box has had its
// Create message.
EditData& data(Window w) {
  if (!w->edit) w->edit.reset(new EditData);
  return *w->edit;
}

bool multi(Window w) { return w->attrib & kMultiLine; }
bool read_only(Window w) { return w->attrib & kReadOnly; }
// 0 means no limit; that is also the answer for a window that is not a dialog control.
int limit_of(Window w) { return w->control ? state_of(*w->control).limit : 0; }

// At least 1 whatever width was set, because the column arithmetic divides by it.
int tab() { return std::max(g().tab_width, 1); }

// Lines may be megabytes long: these jump from tab to tab rather than stepping through
// every character.
int display_col(const TextModel& m, size_t start, size_t pos) {
  int col = 0;
  for (size_t i = start; i < pos;) {
    size_t t = m.find_char(i, pos, '\t');
    col += int(t - i);
    if (t == pos) break;
    // A tab always advances to the next multiple of the tab width. With a width of 8, a tab at
    // column 3 ends at 8 and one at column 8 ends at 16.
    col = (col / tab() + 1) * tab();
    i = t + 1;
  }
  return col;
}

int cursor_col(const TextModel& m) {
  return display_col(m, m.line_start(m.cursor().offset), m.cursor().offset);
}

// The offset on the line starting at `start` nearest display column `col` (a tab
// covering `col` gives its own offset); its display column in `at`.
size_t offset_at_col(const TextModel& m, size_t start, int col, int* at = nullptr) {
  size_t end = m.line_end(start);
  int c = 0;
  size_t i = start;
  while (i < end && c < col) {
    size_t t = m.find_char(i, end, '\t');
    // The plain characters before the next tab are one column each, so when `col` falls among them
    // the offset is reached in one step.
    if (c + int(t - i) >= col) { i += size_t(col - c); c = col; break; }
    c += int(t - i);
    i = t;
    // The line is shorter than `col`: the result is the line's end, and `at` gets the line's own
    // width.
    if (i == end) break;
    int next = (c / tab() + 1) * tab();
    // The tab covers `col`. For "a", tab, "b" with a width of 8 and `col` 4, the tab runs from
    // column 1 to 8, so the result is the tab's offset and `at` is 1, less than was asked for.
    if (next > col) break;
    c = next;
    ++i;
  }
  if (at) *at = c;
  return i;
}

// Never below 1, even with no client area, so that scrolling and paging always have a row to work
// with.
int rows_of(Window w) { return std::max(client_rect(w).height(), 1); }
int cols_of(Window w) { return std::max(client_rect(w).width(), 1); }

// The first visible line moves with a change: a line feed erased just above it joins
// its line to the one before, which then starts the view.
void follow(EditData& d, const TextChange& change) {
  d.model.follow(d.top, change);
  // The start of the line is taken again because the change may have left the offset in the middle
  // of a joined line.
  d.top.offset = d.model.line_start(d.top.offset);
}

// Moves the first visible line so the cursor shows; true when the view moved.
bool scroll_to_cursor(Window w) {
  EditData& d = data(w);
  const TextModel& m = d.model;
  bool moved = false;
  int rows = rows_of(w);
  int line = m.cursor().line;
  if (line < d.top.line || line >= d.top.line + rows) {
    int target = line < d.top.line ? line : line - rows + 1;
    d.top = TextPlace{m.line_offset(target, d.top), target};
    moved = true;
  }
  int col = cursor_col(m);
  int cols = cols_of(w);
  if (col < d.left_col) { d.left_col = col; moved = true; }
  // The cursor's column becomes the last one shown: with 80 columns from 0, a cursor at column 80
  // moves the view to start at 1.
  if (col >= d.left_col + cols) { d.left_col = col - cols + 1; moved = true; }
  return moved;
}

void paint_row(Window w, int row, size_t start) {
  EditData& d = data(w);
  const TextModel& m = d.model;
  Rect c = client_rect(w);
  uint8_t std_a = class_attr(w, kStd), sel_a = class_attr(w, kSelect);
  int width = c.width();
  size_t n = m.size();
  int col = 0;
  // When the view starts inside a tab, `col` comes back as the tab's first column, left of the
  // view. With a tab over columns 0 to 7 and left_col 5, the loop below skips cells 0 to 4 and
  // draws 5, 6 and 7 as blanks.
  size_t i = d.left_col == 0 ? start : offset_at_col(m, start, d.left_col, &col);
  int x = 0;
  while (i < n && m.at(i) != '\n' && x < width) {
    char ch = m.at(i);
    int next = ch == '\t' ? (col / tab() + 1) * tab() : col + 1;
    // The mark is half open: the character at mark_begin is highlighted, the one at mark_end is
    // not.
    bool in_mark = m.marked() && i >= m.mark_begin() && i < m.mark_end();
    for (int k = col; k < next && x < width; ++k) {
      if (k >= d.left_col) {
        put_cell(w, c.left + x, c.top + row, ch == '\t' ? ' ' : uint8_t(ch), in_mark ? sel_a : std_a);
        ++x;
      }
    }
    col = next;
    ++i;
  }
  // The rest of the row is overwritten with blanks, which erases whatever a longer line had left
  // there.
  for (; x < width; ++x) put_cell(w, c.left + x, c.top + row, ' ', std_a);
}

// Rows `from` to `to` of the view; the rows past the end of the text blank.
void paint_rows(Window w, int from, int to) {
  EditData& d = data(w);
  const TextModel& m = d.model;
  to = std::min(to, client_rect(w).height() - 1);  // a window sized to its frame has none
  size_t off = d.top.offset;
  bool past_end = false;
  // Counting starts at row 0 even when `from` is greater, because only the top line's offset is
  // known and each further line is found from the one before it.
  for (int row = 0; row <= to; ++row) {
    if (row >= from) {
      if (past_end) {
        Rect c = client_rect(w);
        put_text(w, c.left, c.top + row, "", class_attr(w, kStd), c.width());
      } else {
        paint_row(w, row, off);
      }
    }
    if (row < to && !past_end) {
      size_t next = m.next_line(off);
      // next_line gives back the same offset when no line follows; the rows after this one are
      // then blank.
      past_end = next == off;
      off = next;
    }
  }
}

// Turns the cursor's text position into a screen cell. The view must already contain the cursor,
// which is why refresh scrolls before calling this.
void update_cursor_place(Window w) {
  EditData& d = data(w);
  Rect c = client_rect(w);
  place_cursor(w, c.left + cursor_col(d.model) - d.left_col, c.top + d.model.cursor().line - d.top.line);
}

// The scroll bars follow the cursor's line and the view's first column; drawn when
// they moved or with `always`.
void update_scroll_bars(Window w, bool always) {
  EditData& d = data(w);
  int total = d.model.lines(), line = d.model.cursor().line;
  // Compared before the window's fields are overwritten below; afterwards there would be nothing
  // to tell a move from.
  bool moved = w->scroll_total != total || w->scroll_pos != line || w->hscroll_pos != d.left_col;
  w->scroll_total = total;
  w->scroll_pos = line;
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
  // Scrolling comes first, since rows and the cursor's cell are worked out from `top` and
  // left_col. Once the view has moved, every row on the screen is stale and a single row is not
  // enough.
  if (scroll_to_cursor(w)) whole = true;
  if (whole) {
    paint_all(w);
  } else {
    // With the default of -1 no text is painted, which suits a cursor move that changes neither
    // the view nor the mark.
    if (row_only >= 0) paint_rows(w, row_only, row_only);
    update_scroll_bars(w, false);
  }
  update_cursor_place(w);
  send_message(w, Msg::KeyboardCursor, w->cursor_col, w->cursor_row);
}

int cursor_row(const EditData& d) { return d.model.cursor().line - d.top.line; }

// True means the mark has dealt with the request, even when a read-only box only beeped, so a
// caller does not go on to delete a character. Nothing is painted here; the caller refreshes.
bool delete_block(Window w) {
  EditData& d = data(w);
  if (!d.model.marked()) return false;
  if (read_only(w)) { beep(); return true; }
  TextChange change;
  d.model.erase_mark(&change);
  follow(d, change);
  return true;
}

// Neither checks for read-only nor paints: both are left to the callers.
void insert_at_cursor(Window w, std::string_view s) {
  EditData& d = data(w);
  follow(d, d.model.replace_at_cursor(0, s));
}

// Word wrap: a line grown past the right edge breaks at its last blank before it.
bool wrap_line(Window w) {
  EditData& d = data(w);
  TextModel& m = d.model;
  if (!multi(w) || !d.wrap) return false;
  int width = cols_of(w);
  size_t start = m.line_start(m.cursor().offset);
  size_t end = m.line_end(start);
  // A line may fill at most one column less than the view, which leaves a cell for the cursor
  // behind its last character without scrolling sideways.
  if (display_col(m, start, end) < width) return false;
  size_t limit = offset_at_col(m, start, width);
  // Looks back from the right edge for the nearest blank. In a view 10 wide, "hello worl" is too
  // long; the blank at offset 5 becomes a line feed, giving "hello" and "worl". A line with no
  // blank is left whole, and the view scrolls sideways instead.
  for (size_t i = limit; i > start; --i) {
    if (m.at(i - 1) == ' ') {
      follow(d, m.replace(i - 1, i, "\n"));
      return true;
    }
  }
  return false;
}

void type_char(Window w, char ch) {
  EditData& d = data(w);
  TextModel& m = d.model;
  if (read_only(w)) { beep(); return; }
  bool whole = false;
  // The mark has to go before the cursor's offset and the text's size are read below, since
  // erasing it changes the size and can move the cursor.
  if (m.marked()) { delete_block(w); whole = true; }
  // Overwriting a character keeps the length, so a full field still takes it.
  size_t at = m.cursor().offset;
  // At the end of a line or of the text, overwrite mode inserts instead, so typing never replaces
  // a line feed and joins two lines.
  bool over = !d.insert && at < m.size() && m.at(at) != '\n';
  int limit = limit_of(w);
  if (!multi(w) && limit && !over && int(m.size()) >= limit) { beep(); refresh(w, whole, 0); return; }
  m.end_undo_run();
  follow(d, m.replace_at_cursor(over ? 1 : 0, std::string_view(&ch, 1)));
  if (wrap_line(w)) whole = true;
  d.want_col = -1;
  // The row is worked out before refresh may scroll. That does no harm, because a scroll makes
  // refresh paint everything and ignore the row.
  refresh(w, whole, cursor_row(d));
}

// Del and Backspace: the marked block, else the character after or before the cursor.
void delete_char(Window w, bool forward) {
  EditData& d = data(w);
  TextModel& m = d.model;
  if (read_only(w)) { beep(); return; }
  if (delete_block(w)) { refresh(w, true); return; }
  size_t cursor = m.cursor().offset;
  if (forward ? cursor >= m.size() : cursor == 0) return;
  size_t at = forward ? cursor : cursor - 1;
  // Read before the erase, while the character is still there. Losing a line feed moves all the
  // rows below up, so the whole view needs painting; any other character affects only the cursor's
  // row.
  bool joined = m.at(at) == '\n';
  follow(d, m.erase(at, at + 1, true));
  refresh(w, joined, cursor_row(d));
}

void new_line(Window w) {
  EditData& d = data(w);
  if (read_only(w)) { beep(); return; }
  if (d.model.marked()) delete_block(w);
  insert_at_cursor(w, "\n");
  d.want_col = -1;
  refresh(w, true);
}

void tab_to_stop(Window w) {
  if (read_only(w)) { beep(); return; }
  // With a tab width of 8, a cursor at column 3 gets 5 blanks and one at column 8 gets 8. Each
  // goes through type_char, so overwrite mode, word wrap and the field's limit apply to it.
  int spaces = tab() - cursor_col(data(w).model) % tab();
  for (int i = 0; i < spaces; ++i) type_char(w, ' ');
}

// Cursor keys; true when `k` was one. Shift extends the marked block.
bool move_key(Window w, KeyCode k) {
  EditData& d = data(w);
  TextModel& m = d.model;
  // A shifted cursor key differs from the plain one in its high byte; rebuilding the plain code
  // from the low byte lets one switch serve both.
  bool shift = (k & 0xFF00) == kShifted;
  KeyCode base = shift ? extended(uint8_t(k)) : k;
  TextPlace cur = m.cursor();
  size_t old = cur.offset;
  size_t n = m.size();
  int rows = rows_of(w);
  bool shifted_view = false;
  auto vertical = [&](int lines) {
    TextPlace start{m.line_start(m.cursor().offset), m.cursor().line};
    // The column is taken once and then kept over shorter lines: going down from column 40 through
    // a line of 5 columns puts the cursor at 5, and on a long line after it back at 40.
    if (d.want_col < 0) d.want_col = display_col(m, start.offset, m.cursor().offset);
    int target = std::clamp(start.line + lines, 0, m.lines() - 1);
    size_t off = m.line_offset(target, start);
    m.set_cursor(TextPlace{offset_at_col(m, off, d.want_col), target});
  };
  // To the right, the rest of the word and then the gap are skipped; to the left, the gap and then
  // the word. Both stop at the start of a word: in "one two", right from 0 gives 4, and left from
  // 4 gives 0.
  auto word_edge = [&](bool right) {
    size_t p = old;
    if (right) {
      while (p < n && is_word_char(m.at(p))) ++p;
      while (p < n && !is_word_char(m.at(p))) ++p;
    } else {
      while (p > 0 && !is_word_char(m.at(p - 1))) --p;
      while (p > 0 && is_word_char(m.at(p - 1))) --p;
    }
    return p;
  };
  switch (base) {
    case key::kLeft:
      if (old > 0) m.set_cursor(old - 1);
      d.want_col = -1;
      break;
    case key::kRight:
      if (old < n) m.set_cursor(old + 1);
      d.want_col = -1;
      break;
    case key::kUp: vertical(-1); break;
    case key::kDown: vertical(1); break;
    case key::kPgUp:
    case key::kPgDn: {
      // A page: the view moves as far as the cursor, which keeps its row on the screen.
      int dir = base == key::kPgUp ? -1 : 1;
      // The last page stays full. With 100 lines and 20 rows, PgDn from a top of 75 stops at 80,
      // not 95; a text shorter than the view keeps its top at 0.
      int target_top = std::clamp(d.top.line + dir * rows, 0, std::max(m.lines() - rows, 0));
      d.top = TextPlace{m.line_offset(target_top, d.top), target_top};
      vertical(dir * rows);
      shifted_view = true;
      break;
    }
    case key::kHome: m.set_cursor(TextPlace{m.line_start(old), cur.line}); d.want_col = -1; break;
    case key::kEnd: m.set_cursor(TextPlace{m.line_end(old), cur.line}); d.want_col = -1; break;
    case key::kCtrlHome: m.set_cursor(TextPlace{0, 0}); d.want_col = -1; break;
    case key::kCtrlEnd: m.set_cursor(TextPlace{n, m.lines() - 1}); d.want_col = -1; break;
    case key::kCtrlLeft: m.set_cursor(word_edge(false)); d.want_col = -1; break;
    case key::kCtrlRight: m.set_cursor(word_edge(true)); d.want_col = -1; break;
    default:
      // Nothing has been changed yet, so on_key can still look the key up in its table or type it.
      return false;
  }
  bool whole = shifted_view;
  size_t now = m.cursor().offset;
  if (shift) {
    // If the cursor stood at one edge of the mark, the other edge is the fixed end; otherwise a
    // new mark starts where the cursor was. With 5 to 9 marked and the cursor at 9, Shift+Left
    // fixes 5 and marks 5 to 8.
    if (!m.marked() || (old != m.mark_begin() && old != m.mark_end())) m.set_anchor(old);
    else m.set_anchor(old == m.mark_begin() ? m.mark_end() : m.mark_begin());
    m.mark(m.anchor(), now);
    whole = true;
  } else if (m.marked()) {
    m.unmark();
    whole = true;
  }
  refresh(w, whole);
  return true;
}

void reflow_paragraph(Window w) {
  EditData& d = data(w);
  TextModel& m = d.model;
  if (read_only(w)) { beep(); return; }
  // A line that is empty or holds only blanks and tabs separates paragraphs.
  auto blank_line = [&](size_t start) {
    size_t e = m.line_end(start);
    for (size_t i = start; i < e; ++i)
      if (m.at(i) != ' ' && m.at(i) != '\t') return false;
    return true;
  };
  size_t begin = m.line_start(m.cursor().offset);
  if (blank_line(begin)) return;
  while (begin > 0) {
    size_t prev = m.line_start(begin - 1);
    if (blank_line(prev)) break;
    begin = prev;
  }
  size_t end = m.line_end(m.cursor().offset);
  while (end < m.size()) {
    // `end` is on a line feed here, so this is the start of the next line. If the text finishes
    // with a line feed, that last line is empty and ends the paragraph.
    size_t next = end + 1;
    if (blank_line(next)) break;
    end = m.line_end(next);
  }
  std::string para = m.substr(begin, end - begin);
  std::string out;
  // Keep the first line's indent.
  size_t indent = para.find_first_not_of(' ');
  // Only blanks count as indent. A tab is treated as a gap between words and is lost in the
  // reflow.
  std::string lead = para.substr(0, indent == std::string::npos ? 0 : indent);
  std::vector<std::string> list;
  std::string word;
  for (char c : para) {
    if (c == ' ' || c == '\n' || c == '\t') {
      // A moved-from string has no promised contents, so it is cleared before the next word is
      // collected.
      if (!word.empty()) list.push_back(std::move(word)), word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) list.push_back(word);
  // One column less than the view, the same room wrap_line leaves.
  int width = cols_of(w) - 1;
  std::string line = lead;
  for (const std::string& wd : list) {
    // The 1 is the blank that would join the word on: at a width of 10, "hello" and "world" need
    // 11, so a new line starts. Words are never split, so one wider than the view stays whole.
    if (line.size() > lead.size() && int(line.size() + 1 + wd.size()) > width) {
      out += line + '\n';
      line.clear();
    }
    // An empty `out` means the first line is still being built; there the indent alone does not
    // count as text, so no extra blank follows it.
    if (!line.empty() && line.size() > (out.empty() ? lead.size() : 0)) line += ' ';
    line += wd;
  }
  out += line;
  // replace_at_cursor works from the cursor, so it must stand at the paragraph's start. The
  // paragraph is exchanged in one replacement.
  m.set_cursor(begin);
  follow(d, m.replace_at_cursor(end - begin, out));
  refresh(w, true);
}

void undo(Window w) {
  EditData& d = data(w);
  if (!d.model.can_undo() || read_only(w)) { beep(); return; }
  follow(d, d.model.undo());
  refresh(w, true);
}

// The cursor to a screen cell of the client area (clamped to the text).
void click_to(Window w, int col, int row) {
  EditData& d = data(w);
  TextModel& m = d.model;
  Rect c = client_rect(w);
  // Rows above the client area count as its first row, and rows below the text as the last line.
  // Only the model's cursor moves; the caller refreshes.
  int target = std::clamp(d.top.line + std::max(row - c.top, 0), 0, m.lines() - 1);
  size_t off = m.line_offset(target, d.top);
  m.set_cursor(TextPlace{offset_at_col(m, off, d.left_col + col - c.left), target});
  d.want_col = -1;
}

}  // namespace

// --- Interface ------------------------------------------------------------------------

std::string edit_state_fault(Window w) {
  const EditData& d = data(w);
  const TextModel& m = d.model;
  size_t n = m.size();
  auto line_at = [&](size_t pos) {
    int lines = 0;
    for (size_t i = 0; i < pos; ++i) lines += m.at(i) == '\n';
    return lines;
  };
  if (m.cursor().offset > n) return "the cursor is past the end";
  if (m.anchor() > n) return "the mouse's anchor is past the end";
  if (m.marked() && (m.mark_begin() >= m.mark_end() || m.mark_end() > n)) return "the mark is outside the text";
  if (d.top.offset > n) return "the first visible line is past the end";
  if (m.lines() != line_at(n) + 1) return "the line count is wrong";
  if (m.cursor().line != line_at(m.cursor().offset)) return "the cursor's line is wrong";
  if (d.top.offset != m.line_start(d.top.offset)) return "the view starts inside a line";
  if (d.top.line != line_at(d.top.offset)) return "the first visible line's number is wrong";
  return "";
}

namespace {
// After the text was replaced: the view at the start.
void show_new_text(Window w) {
  EditData& d = data(w);
  d.top = TextPlace{};
  d.left_col = 0;
  // The view is reset in any case, but painting has to wait for a window that is alive and
  // visible; its Paint message draws the text otherwise.
  if (w->alive && is_visible(w)) paint_all(w);
}
}  // namespace

void set_edit_text(Window w, std::string_view text) {
  data(w).model.assign(text);
  show_new_text(w);
}

// The buffer is moved from, so the caller must not count on its contents afterwards.
void set_edit_buffer(Window w, std::vector<char>&& text) {
  data(w).model.adopt(std::move(text));
  show_new_text(w);
}

std::string edit_text(Window w) { return data(w).model.text(); }
size_t edit_text_length(Window w) { return data(w).model.size(); }
bool text_changed(Window w) { return data(w).model.changed(); }
void set_text_changed(Window w, bool changed) { data(w).model.set_changed(changed); }
bool insert_mode(Window w) { return data(w).insert; }
void set_insert_mode(Window w, bool insert) { data(w).insert = insert; }
void show_insert_cursor(bool insert) { g().insert_cursor = insert; }
bool word_wrap(Window w) { return data(w).wrap; }
void set_word_wrap(Window w, bool wrap) { data(w).wrap = wrap; }
void set_tab_width(int width) {
  g().tab_width = width;
  // Tabs change width in every box, so the whole screen is marked for repainting, provided a host
  // is there.
  if (g().host) g().repaint_needed = true;
}
int tab_width() { return g().tab_width; }

int current_line(Window w) { return data(w).model.cursor().line + 1; }
// A display column counted from 1, with tabs expanded, unlike the columns of marked_block.
int current_column(Window w) { return cursor_col(data(w).model) + 1; }

void set_cursor_position(Window w, int line, int column) {
  TextModel& m = data(w).model;
  size_t off = m.offset_of(line, 1);
  // The first call places the cursor by offset alone, which lets the model settle its line number;
  // the second reuses that number. A column past the line's end lands on the end.
  m.set_cursor(off);
  m.set_cursor(TextPlace{offset_at_col(m, off, column - 1), m.cursor().line});
  refresh(w, true);
}

// Lines and columns count from 1, and columns count characters. After a leading tab of width 8 the
// next character is in column 2 here, while current_column gives 9.
Block marked_block(Window w) {
  const TextModel& m = data(w).model;
  if (!m.marked()) return Block{};
  auto pos = [&](size_t off, int& line, int& col) {
    line = m.line_of(off) + 1;
    col = int(off - m.line_start(off)) + 1;
  };
  Block b;
  pos(m.mark_begin(), b.begin_line, b.begin_col);
  pos(m.mark_end(), b.end_line, b.end_col);
  return b;
}

void mark_block(Window w, Block b) {
  TextModel& m = data(w).model;
  if (!b.marked()) { m.unmark(); return; }
  m.mark(m.offset_of(b.begin_line, b.begin_col), m.offset_of(b.end_line, b.end_col));
  if (w->alive && is_visible(w)) paint_all(w);
}

void unmark_block(Window w) {
  data(w).model.unmark();
  if (w->alive && is_visible(w)) paint_all(w);
}

std::string block_text(Window w) { return data(w).model.marked_text(); }

// With nothing marked, the clipboard keeps what it had.
bool copy_to_clipboard(Window w) {
  if (!data(w).model.marked()) return false;
  g_clipboard = block_text(w);
  return true;
}

bool paste_from_clipboard(Window w) {
  if (g_clipboard.empty() || read_only(w)) return false;
  TextModel& m = data(w).model;
  if (m.marked()) delete_block(w);
  std::string t = g_clipboard;
  if (!multi(w)) {
    // A single-line field takes only the clipboard's first line; without a line feed, find gives
    // npos and the whole text is kept.
    t = t.substr(0, t.find('\n'));
    int limit = limit_of(w);
    // Measured after the marked block is gone, so its room can be used again: with a limit of 10
    // and 7 characters left, 3 are pasted. The max covers a text already longer than the limit,
    // which would make the room negative.
    if (limit) t = t.substr(0, size_t(std::max(limit - int(m.size()), 0)));
  }
  insert_at_cursor(w, t);
  refresh(w, true);
  return true;
}

bool clipboard_has_text() { return !g_clipboard.empty(); }
const std::string& clipboard_text() { return g_clipboard; }
void set_clipboard_text(std::string_view text) { g_clipboard = std::string(text); }
bool can_undo(Window w) { return data(w).model.can_undo(); }

// --- Search and replace ------------------------------------------------------------

namespace {

size_t find_from(Window w, size_t from) {
  return data(w).model.find(from, g_search.text, g_search.match_case);
}

void show_match(Window w, size_t at) {
  EditData& d = data(w);
  // The cursor goes to the start of the match, not its end; search_next relies on this when it
  // continues one character further on.
  d.model.set_cursor(at);
  d.model.mark(at, at + g_search.text.size());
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
      // The window may have been destroyed while the question was up, and its EditData with it, so
      // `d` must not be touched before this test.
      if (!w->alive) return;
      d.model.unmark();
    }
    // After a refusal the search goes on one character later, so a match overlapping the refused
    // one is still offered.
    size_t next = at + 1;
    if (yes && !read_only(w)) {
      // The match replaced is kept for undo, as a deletion would be.
      d.model.set_cursor(at);
      follow(d, d.model.replace_at_cursor(g_search.text.size(), g_search.replacement,
                                          TextModel::Undo::Keep));
      // Continues behind the inserted text. Otherwise replacing "a" with "aa" would find its own
      // result again and never end.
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
  // Leaving here keeps the previous search untouched when the dialog is cancelled.
  if (!run_dialog(*dlg, true, nullptr)) return false;
  g_search.text = control_text(*dlg, ID_SEARCHFOR);
  g_search.match_case = is_checked(*dlg, ID_MATCHCASE);
  if (replace) {
    g_search.replacement = control_text(*dlg, ID_REPLACEWITH);
    g_search.replace_all = is_checked(*dlg, ID_REPLACEALL);
  }
  g_search.replacing = replace;
  // An empty search text counts as nothing to do, so callers run no search.
  return !g_search.text.empty();
}

}  // namespace

void search_text(Window w) {
  if (ask(false)) run_search(w, data(w).model.cursor().offset);
}

void replace_text(Window w) {
  if (ask(true)) run_search(w, data(w).model.cursor().offset);
}

void search_next(Window w) {
  if (g_search.text.empty()) {
    search_text(w);
    return;
  }
  g_search.replacing = false;  // "next" finds; it never replaces
  run_search(w, data(w).model.cursor().offset + 1);
}

// --- Keys and commands --------------------------------------------------------------

namespace {

// What keys and menu commands can ask for; the two tables below lead to the same run_command.
// Copy, from the keyboard, keeps the mark, while CopyAndUnmark, from the menu, drops it.
enum class EditCommand : uint8_t {
  SwitchInsert, Cut, Copy, CopyAndUnmark, Paste, Undo, DeleteForward, DeleteBack, NewLine,
  Tab, Clear, Paragraph, Search, Replace, SearchNext,
};

// Where a key goes before the box does its command, in a document (a dialog field keeps
// all of them): the menu's accelerators to the menu first, so they win; Ins to the
// parent as well (a toggle item follows it), the box switching anyway.
enum class Route : uint8_t { Box, MenuFirst, ParentToo };

struct KeyBinding {
  KeyCode key;
  EditCommand command;
  Route route;
};

constexpr KeyBinding kKeyBindings[] = {
    {key::kIns, EditCommand::SwitchInsert, Route::ParentToo},
    {key::kShiftDel, EditCommand::Cut, Route::MenuFirst},
    {key::kCtrlIns, EditCommand::Copy, Route::MenuFirst},
    {key::kShiftIns, EditCommand::Paste, Route::MenuFirst},
    {key::kAltBS, EditCommand::Undo, Route::MenuFirst},
    {key::kDel, EditCommand::DeleteForward, Route::Box},
    {key::kBS, EditCommand::DeleteBack, Route::Box},
    {key::kEnter, EditCommand::NewLine, Route::Box},
    {key::kTab, EditCommand::Tab, Route::Box},
};

struct CommandBinding {
  uint16_t id;
  EditCommand command;
};

constexpr CommandBinding kCommandBindings[] = {
    {ID_UNDO, EditCommand::Undo},           {ID_CLEAR, EditCommand::Clear},
    {ID_DELETETEXT, EditCommand::Clear},    {ID_PARAGRAPH, EditCommand::Paragraph},
    {ID_SEARCH, EditCommand::Search},       {ID_REPLACE, EditCommand::Replace},
    {ID_SEARCHNEXT, EditCommand::SearchNext}, {ID_CUT, EditCommand::Cut},
    {ID_COPY, EditCommand::CopyAndUnmark},  {ID_PASTE, EditCommand::Paste},
};

void run_command(Window w, EditCommand command) {
  EditData& d = data(w);
  switch (command) {
    case EditCommand::SwitchInsert:
      d.insert = !d.insert;
      show_insert_cursor(d.insert);
      break;
    case EditCommand::Cut:
      // In a read-only box the text still reaches the clipboard; delete_block then beeps and
      // leaves the document alone.
      if (copy_to_clipboard(w)) { delete_block(w); refresh(w, true); }
      break;
    case EditCommand::Copy: copy_to_clipboard(w); break;
    case EditCommand::CopyAndUnmark:
      copy_to_clipboard(w);
      unmark_block(w);
      break;
    case EditCommand::Paste: paste_from_clipboard(w); break;
    case EditCommand::Undo: undo(w); break;
    case EditCommand::DeleteForward: delete_char(w, true); break;
    case EditCommand::DeleteBack: delete_char(w, false); break;
    case EditCommand::NewLine: new_line(w); break;
    case EditCommand::Tab: tab_to_stop(w); break;
    case EditCommand::Clear:
      if (delete_block(w)) refresh(w, true);
      break;
    case EditCommand::Paragraph: reflow_paragraph(w); break;
    case EditCommand::Search: search_text(w); break;
    case EditCommand::Replace: replace_text(w); break;
    case EditCommand::SearchNext: search_next(w); break;
  }
}

int16_t on_key(Window w, Param p1, Param p2) {
  KeyCode k = KeyCode(p1);
  // While a drag is going on, keys go to the default procedure and neither move the cursor nor
  // edit.
  if (g().dragging) return normal_proc(w, Msg::Keyboard, p1, p2);
  if (move_key(w, k)) return 1;
  const KeyBinding* b = std::find_if(std::begin(kKeyBindings), std::end(kKeyBindings),
                                     [k](const KeyBinding& kb) { return kb.key == k; });
  if (b == std::end(kKeyBindings)) {
    // Control codes, 0x7F and the extended keys above 0xFF are not text and go to the default
    // procedure.
    if ((k >= 0x20 && k < 0x7F) || (k >= 0x80 && k <= 0xFF)) {
      type_char(w, char(k));
      return 1;
    }
    return normal_proc(w, Msg::Keyboard, p1, p2);
  }
  bool in_dialog = w->control != nullptr;
  if (!in_dialog && w->parent) {
    // The key stops here only if the parent reports it handled; with no such menu item the box
    // does the command itself.
    if (b->route == Route::MenuFirst && send_message(w->parent, Msg::Keyboard, p1, p2)) return 1;
    if (b->route == Route::ParentToo) send_message(w->parent, Msg::Keyboard, p1, p2);
  }
  // Enter cannot break a single-line field: a dialog is notified, and elsewhere the parent
  // receives the key.
  if (!multi(w) && b->command == EditCommand::NewLine) {
    if (in_dialog) notify(w, kEditEnter);
    else if (w->parent) return send_message(w->parent, Msg::Keyboard, p1, p2);
    return 1;
  }
  if (!multi(w) && b->command == EditCommand::Tab) return normal_proc(w, Msg::Keyboard, p1, p2);
  run_command(w, b->command);
  return 1;
}

}  // namespace

// --- Class behaviour -----------------------------------------------------------------

int16_t edit_box_proc(Window w, Msg msg, Param p1, Param p2) {
  EditData& d = data(w);
  TextModel& m = d.model;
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
        // The cursor's shape is one setting for the whole session, so a box puts its own mode back
        // whenever it gains the focus.
        g().insert_cursor = d.insert;
      } else {
        w->wants_cursor = false;
        // A single-line field loses its mark with the focus; a multi-line box keeps it.
        if (!multi(w) && m.marked()) {
          m.unmark();
          paint_all(w);
        }
      }
      if (w->control) notify(w, p1 ? kEnterFocus : kLeaveFocus);
      return normal_proc(w, msg, p1, p2);
    case Msg::KeyboardCursor:
      place_cursor(w, int(p1), int(p2));
      return 1;
    case Msg::Keyboard:
      return on_key(w, p1, p2);
    case Msg::Command: {
      uint16_t id = uint16_t(p1);
      const CommandBinding* b = std::find_if(std::begin(kCommandBindings), std::end(kCommandBindings),
                                             [id](const CommandBinding& cb) { return cb.id == id; });
      if (b == std::end(kCommandBindings)) return normal_proc(w, msg, p1, p2);
      run_command(w, b->command);
      return 1;
    }
    case Msg::LeftButton: {
      Rect c = client_rect(w);
      if (!c.contains(int(p1), int(p2))) return normal_proc(w, msg, p1, p2);
      if (g().focus != w) set_focus(w);
      click_to(w, int(p1), int(p2));
      m.set_anchor(m.cursor().offset);
      d.mouse_marking = true;
      // With the capture, mouse moves outside the window still arrive here, which the scrolling in
      // MouseMoved depends on.
      g().capture = w;
      // Read before unmark, since only a mark that disappears calls for repainting the text.
      bool had = m.marked();
      m.unmark();
      refresh(w, had);
      return 1;
    }
    case Msg::MouseMoved: {
      if (!d.mouse_marking) return 1;
      Rect c = client_rect(w);
      int col = std::max(std::min(int(p1), c.right), c.left), row = int(p2);
      // Dragging past the top or bottom scrolls.
      if (row < c.top && d.top.line > 0) d.top = TextPlace{m.previous_line(d.top.offset), d.top.line - 1};
      // Each move below the box scrolls one line, until the last line is on the last row: with 30
      // lines and 10 rows the top stops at 20.
      if (row > c.bottom && d.top.line + rows_of(w) < m.lines())
        d.top = TextPlace{m.next_line(d.top.offset), d.top.line + 1};
      // The row is brought back inside after the scroll, so the cursor, and with it the mark,
      // reaches the line that just came into view.
      click_to(w, col, std::max(std::min(row, c.bottom), c.top));
      m.mark(m.anchor(), m.cursor().offset);
      refresh(w, true);
      return 1;
    }
    case Msg::ButtonReleased:
      if (d.mouse_marking) {
        d.mouse_marking = false;
        // The capture is given up only if it is still this window's.
        if (g().capture == w) g().capture = nullptr;
      }
      return 1;
    case Msg::DoubleClick: {
      Rect c = client_rect(w);
      if (!c.contains(int(p1), int(p2))) return normal_proc(w, msg, p1, p2);
      click_to(w, int(p1), int(p2));
      size_t b = m.cursor().offset, e = b, n = m.size();
      while (b > 0 && is_word_char(m.at(b - 1))) --b;
      while (e < n && is_word_char(m.at(e))) ++e;
      // Both are equal when the click touched no word, and then nothing is marked. Otherwise the
      // cursor goes to the word's end, an edge of the mark, so Shift with a cursor key extends it
      // from the word's start.
      if (e > b) {
        m.mark(b, e);
        m.set_cursor(e);
      }
      refresh(w, true);
      return 1;
    }
    default:
      return normal_proc(w, msg, p1, p2);
  }
}

}  // namespace tk
