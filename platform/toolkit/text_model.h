// The text an edit box edits, apart from how it is shown: a gap buffer with its count of
// lines, the cursor (an offset and its line, so nothing walks the whole text on a key
// press), the marked block, the mouse's anchor, the deleted text kept for undo, and
// search. Every change goes through `replace`, which moves each position it keeps with
// the text, so none of them ever points past its end.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/gap_buffer.h"

namespace tk {

// What one change did: [from, from + erased) became `inserted` characters. Positions
// kept outside the model (a view's first line) follow it with TextModel::follow.
struct TextChange {
  size_t from = 0, erased = 0, inserted = 0;
  int lines_erased = 0, lines_inserted = 0;
  int from_line = 0;  // the line `from` is on
};

// An offset and the line it is on (from 0).
struct TextPlace {
  size_t offset = 0;
  int line = 0;
};

class TextModel {
 public:
  // The whole text anew: cursor to the start, nothing marked or kept for undo, unchanged.
  void assign(std::string_view text);
  // The same over bytes handed over whole, without another copy of them.
  void adopt(std::vector<char>&& bytes);
  size_t size() const { return text_.size(); }
  char at(size_t pos) const { return text_.at(pos); }
  std::string substr(size_t pos, size_t count) const { return text_.substr(pos, count); }
  std::string text() const { return text_.text(); }
  int lines() const { return lines_; }
  bool changed() const { return changed_; }
  void set_changed(bool changed) { changed_ = changed; }

  // Lines may be megabytes long: these jump from line feed to line feed rather than
  // stepping through every character.
  size_t line_start(size_t pos) const { return text_.find_back(0, std::min(pos, size()), '\n'); }
  size_t line_end(size_t pos) const { return text_.find(std::min(pos, size()), size(), '\n'); }
  // The start of the line after (or before) the one starting at `start`; the same
  // place on the last (or first) line.
  size_t next_line(size_t start) const {
    size_t e = line_end(start);
    return e < size() ? e + 1 : start;
  }
  size_t previous_line(size_t start) const { return start == 0 ? 0 : line_start(start - 1); }
  // The first `ch` in [from, to), `to` when none.
  size_t find_char(size_t from, size_t to, char ch) const { return text_.find(from, to, ch); }
  // The line of an offset, counted from the cursor.
  int line_of(size_t pos) const;
  // The start of line `line` (from 0, clamped), walking from `near` (a known line start).
  size_t line_offset(int line, TextPlace near) const;
  // The offset of (line, column), both from 1, the column in characters and kept on
  // its line.
  size_t offset_of(int line, int column) const;

  TextPlace cursor() const { return cursor_; }
  // Moves the cursor (clamped to the text); its line is counted from where it was, or
  // given by a caller that walked there.
  void set_cursor(size_t pos);
  void set_cursor(TextPlace place);

  bool marked() const { return marked_; }
  size_t mark_begin() const { return mark_begin_; }
  size_t mark_end() const { return mark_end_; }
  // [a, b) in either order, clamped; nothing when empty.
  void mark(size_t a, size_t b);
  void unmark() { marked_ = false; mark_begin_ = mark_end_ = 0; }
  std::string marked_text() const;
  size_t anchor() const { return anchor_; }
  void set_anchor(size_t pos) { anchor_ = std::min(pos, size()); }

  // What the erased text does for undo.
  enum class Undo { Forget, Keep, Merge };
  // [from, to) becomes `with`. The mark goes (every edit replaces it or keeps off it);
  // the cursor and the anchor move with the text around them, and a place inside the
  // erased range goes to its start.
  TextChange replace(size_t from, size_t to, std::string_view with, Undo undo = Undo::Forget);
  // `with` in place of the `count` characters after the cursor, the cursor after it.
  TextChange replace_at_cursor(size_t count, std::string_view with, Undo undo = Undo::Forget);
  // Erases [from, to) into the undo text; a cursor after `from` goes to it. `merge`: a
  // run of single-character deletions grows one undo.
  TextChange erase(size_t from, size_t to, bool merge);
  // Erases the marked block (false when none).
  bool erase_mark(TextChange* change = nullptr);
  // A typed character ends a run of deletions: the next one starts a new undo.
  void end_undo_run() { undo_merging_ = false; }
  bool can_undo() const { return has_undo_; }
  // The deleted text back at its place, the cursor after it.
  TextChange undo();

  // A place kept outside the model, moved with a change: after the changed range it
  // shifts; inside the erased range it goes to the start of the line of `from`; at
  // `from` it stays.
  void follow(TextPlace& place, const TextChange& change) const;

  // The first occurrence of `what` at or after `from`; npos when none.
  size_t find(size_t from, std::string_view what, bool match_case);

 private:
  void start_afresh();
  void keep_deleted(size_t pos, std::string text, bool merge);

  GapBuffer text_;
  int lines_ = 1;
  TextPlace cursor_;
  bool marked_ = false;
  size_t mark_begin_ = 0, mark_end_ = 0;
  size_t anchor_ = 0;
  bool changed_ = false;
  std::string undo_text_;
  size_t undo_pos_ = 0;
  bool has_undo_ = false;
  bool undo_merging_ = false;
};

bool is_word_char(char c);

}  // namespace tk
