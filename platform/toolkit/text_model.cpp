/*
 * Edits a text in a gap buffer and keeps line numbers current by counting just the line feeds
 * between an old position and a new one. Edits funnel into replace, which measures the change
 * against the old text, alters the buffer, then moves the cursor and anchor through follow.
 * Deleted text lands in a single undo slot, which the next deletion either extends or overwrites.
 */
#include "platform/toolkit/text_model.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/base/strings.h"

namespace tk {

// The cast keeps bytes above 127 from reaching isalnum as negative values, which it does not
// accept.
bool is_word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

void TextModel::assign(std::string_view text) {
  text_.assign(text);
  start_afresh();
}

void TextModel::adopt(std::vector<char>&& bytes) {
  text_.adopt(std::move(bytes));
  start_afresh();
}

void TextModel::start_afresh() {
  // Lines are separated, not ended, by line feeds: an empty text has 1 line, "a\nb\n" has 3.
  lines_ = 1 + int(text_.count_newlines(0, text_.size()));
  cursor_ = TextPlace{};
  anchor_ = 0;
  unmark();
  changed_ = false;
  has_undo_ = false;
  undo_text_.clear();
}

int TextModel::line_of(size_t pos) const {
  pos = std::min(pos, size());
  if (pos >= cursor_.offset) return cursor_.line + int(text_.count_newlines(cursor_.offset, pos));
  return cursor_.line - int(text_.count_newlines(pos, cursor_.offset));
}

size_t TextModel::line_offset(int line, TextPlace near) const {
  line = std::clamp(line, 0, lines_ - 1);
  // Walk from whichever known line start is nearest: the one given, the cursor's line
  // or the first line.
  TextPlace from = near;
  // On a tie the earlier candidate stays, so `near` wins over the cursor's line.
  for (TextPlace p : {TextPlace{line_start(cursor_.offset), cursor_.line}, TextPlace{}})
    if (std::abs(p.line - line) < std::abs(from.line - line)) from = p;
  size_t off = from.offset;
  for (int l = from.line; l < line; ++l) off = next_line(off);
  for (int l = from.line; l > line; --l) off = previous_line(off);
  return off;
}

size_t TextModel::offset_of(int line, int column) const {
  if (line > lines_) return size();
  size_t off = line_offset(line - 1, TextPlace{});
  return std::min(off + size_t(std::max(column - 1, 0)), line_end(off));
}

void TextModel::set_cursor(size_t pos) {
  pos = std::min(pos, size());
  // line_of still counts from the old cursor here, so that one must match the text as it is now.
  cursor_ = TextPlace{pos, line_of(pos)};
}

void TextModel::set_cursor(TextPlace place) {
  // Offset and line are clamped separately and not compared; a pair that disagrees would skew
  // every later line_of.
  cursor_ = TextPlace{std::min(place.offset, size()), std::clamp(place.line, 0, lines_ - 1)};
}

void TextModel::mark(size_t a, size_t b) {
  a = std::min(a, size());
  b = std::min(b, size());
  mark_begin_ = std::min(a, b);
  mark_end_ = std::max(a, b);
  marked_ = mark_end_ > mark_begin_;
  if (!marked_) unmark();
}

std::string TextModel::marked_text() const {
  return marked_ ? text_.substr(mark_begin_, mark_end_ - mark_begin_) : "";
}

void TextModel::follow(TextPlace& place, const TextChange& c) const {
  // A place exactly at `from` stays put even when text is inserted there, which is why
  // replace_at_cursor sets the cursor itself.
  if (place.offset <= c.from) return;
  // With from 5, erased 3 and inserted 1, offset 10 becomes 8, and offset 8, just past the erased
  // range, becomes 6.
  if (place.offset >= c.from + c.erased) {
    place.offset = place.offset - c.erased + c.inserted;
    place.line += c.lines_inserted - c.lines_erased;
  } else {
    place = TextPlace{c.from, c.from_line};
  }
}

TextChange TextModel::replace(size_t from, size_t to, std::string_view with, Undo undo) {
  from = std::min(from, size());
  // A `to` before `from` is raised to it, leaving a plain insertion.
  to = std::clamp(to, from, size());
  TextChange c;
  c.from = from;
  c.erased = to - from;
  c.inserted = with.size();
  // The line and the erased line feeds must be counted before the buffer changes, while the cursor
  // still fits the text.
  c.from_line = line_of(from);
  c.lines_erased = int(text_.count_newlines(from, to));
  c.lines_inserted = int(std::count(with.begin(), with.end(), '\n'));
  if (undo != Undo::Forget && to > from)
    keep_deleted(from, text_.substr(from, to - from), undo == Undo::Merge);
  if (to > from) text_.erase(from, to - from);
  text_.insert(from, with);
  lines_ += c.lines_inserted - c.lines_erased;
  unmark();
  follow(cursor_, c);
  // The anchor has no line of its own; the 0 only fills the place and is dropped afterwards.
  TextPlace anchor{anchor_, 0};
  follow(anchor, c);
  anchor_ = anchor.offset;
  changed_ = true;
  return c;
}

TextChange TextModel::replace_at_cursor(size_t count, std::string_view with, Undo undo) {
  TextChange c = replace(cursor_.offset, cursor_.offset + count, with, undo);
  cursor_ = TextPlace{c.from + c.inserted, c.from_line + c.lines_inserted};
  return c;
}

TextChange TextModel::erase(size_t from, size_t to, bool merge) {
  if (cursor_.offset > from) set_cursor(from);
  return replace(from, to, "", merge ? Undo::Merge : Undo::Keep);
}

bool TextModel::erase_mark(TextChange* change) {
  if (!marked_) return false;
  TextChange c = erase(mark_begin_, mark_end_, false);
  if (change) *change = c;
  return true;
}

TextChange TextModel::undo() {
  set_cursor(std::min(undo_pos_, size()));
  // Taken out first, because the slot is emptied before the text goes back in.
  std::string t = std::move(undo_text_);
  has_undo_ = false;
  undo_text_.clear();
  return replace_at_cursor(0, t);
}

void TextModel::keep_deleted(size_t pos, std::string text, bool merge) {
  // Deleting "c" at 2 and then "b" at 1 by backspace gives 1 + 1 == 2, so the slot becomes "bc" at
  // 1.
  if (merge && undo_merging_ && has_undo_) {
    if (pos + text.size() == undo_pos_) {  // backspace: text before the kept one
      undo_text_ = text + undo_text_;
      undo_pos_ = pos;
      return;
    }
    if (pos == undo_pos_) {  // delete: text after it
      undo_text_ += text;
      return;
    }
  }
  undo_text_ = std::move(text);
  undo_pos_ = pos;
  has_undo_ = true;
  // A deletion kept without merging also stops the next one from joining it.
  undo_merging_ = merge;
}

size_t TextModel::find(size_t from, std::string_view what, bool match_case) {
  if (what.empty() || from > size()) return std::string::npos;
  std::string_view rest = text_.text_from(from);
  if (match_case) {
    size_t at = rest.find(what);
    // The match is relative to `rest`, so `from` is added back.
    return at == std::string::npos ? at : from + at;
  }
  auto it = std::search(rest.begin(), rest.end(), what.begin(), what.end(), [](char a, char b) { return base::upper(a) == base::upper(b); });
  return it == rest.end() ? std::string::npos : from + size_t(it - rest.begin());
}

}  // namespace tk
