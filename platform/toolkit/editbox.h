// The edit box: one-line (dialog fields) or multi-line (documents, with kMultiLine).
// Its text is lines separated by line feeds. It handles the keys and the mouse itself,
// and these commands: ID_UNDO, ID_CLEAR, ID_DELETETEXT, ID_PARAGRAPH, ID_SEARCH,
// ID_REPLACE, ID_SEARCHNEXT, and ID_CUT, ID_COPY, ID_PASTE in their plain form (an
// application may build its own from the clipboard calls below). It sends
// KeyboardCursor to itself whenever the cursor moves, so a window procedure can follow
// the position. In a document (not a dialog field) Shift+Del, Ctrl+Ins, Shift+Ins and
// Alt+BS go to the parent first, so the menu's accelerators for them win; Ins goes to
// the parent too (a toggle item follows it) and always switches insert and overwrite.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/window.h"

namespace tk {

void set_edit_text(Window wnd, std::string_view text);  // cursor to the start, unchanged
// The same over bytes handed over whole: a document read from a file goes in without
// another copy of its text. Reserve spare capacity in `text` for the first edits.
void set_edit_buffer(Window wnd, std::vector<char>&& text);
std::string edit_text(Window wnd);
size_t edit_text_length(Window wnd);
bool text_changed(Window wnd);
void set_text_changed(Window wnd, bool changed);

bool insert_mode(Window wnd);
void set_insert_mode(Window wnd, bool insert);
// The cursor shape for insert (a line at the bottom of the cell) or overwrite (a block).
void show_insert_cursor(bool insert);
bool word_wrap(Window wnd);
void set_word_wrap(Window wnd, bool wrap);
// Tab stops for every edit box (2, 4, 6 or 8); a tab typed becomes blanks to the stop.
void set_tab_width(int width);
int tab_width();

// Position of the cursor in the text, both counted from 1.
int current_line(Window wnd);
int current_column(Window wnd);
// Moves the cursor to a line and column (from 1) and scrolls it into view.
void set_cursor_position(Window wnd, int line, int column);

// The marked block: from (begin line, begin column) up to but not including (end line,
// end column), lines and columns from 1; all four 0 when nothing is marked.
struct Block {
  int begin_line = 0, begin_col = 0, end_line = 0, end_col = 0;
  bool marked() const { return begin_line || begin_col || end_line || end_col; }
};
Block marked_block(Window wnd);
void mark_block(Window wnd, Block block);
void unmark_block(Window wnd);
std::string block_text(Window wnd);

// The clipboard, one for all edit boxes.
bool copy_to_clipboard(Window wnd);       // the marked block; false when none
bool paste_from_clipboard(Window wnd);    // at the cursor; false when empty or read-only
bool clipboard_has_text();
const std::string& clipboard_text();
void set_clipboard_text(std::string_view text);

// Whether deleted text is kept to be restored by ID_UNDO.
bool can_undo(Window wnd);

// Search and replace with the "SearchTextDB" and "ReplaceTextDB" dialogs; the match
// is marked and shown. search_next repeats the last search from one character after
// the cursor.
void search_text(Window wnd);
void replace_text(Window wnd);
void search_next(Window wnd);

}  // namespace tk
