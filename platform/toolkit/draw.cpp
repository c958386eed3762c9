// Drawing: the owner map, frames, titles, scroll bars, shadows and text with hot
// letters; every cell written goes through put_cell, so nothing is drawn where the
// window is clipped or covered.
#include <algorithm>

#include <string>

#include "platform/toolkit/boxes.h"
#include "platform/toolkit/internal.h"

namespace tk {

namespace {

// Declared ahead because add_children and add_region call each other, one level of the window tree
// per round.
void add_region(Window w, Rect clip);

void add_children(Window w, Rect visible) {
  Rect inner = client_rect(w);
  // The part of the client area that is itself visible. When the two do not meet, left passes
  // right or top passes bottom, and the loops of add_region then claim nothing.
  Rect child_clip{std::max(inner.left, visible.left), std::max(inner.top, visible.top),
                  std::min(inner.right, visible.right), std::min(inner.bottom, visible.bottom)};
  for (Window child : w->children) {
    if (!child->alive) continue;
    // Such a child may also cover the parent's border cells, but still not cells outside the
    // parent's visible rectangle.
    add_region(child, (child->frame_in_parent || (child->attrib & kNoClip)) ? visible : child_clip);
  }
}

// Claims cells in the owner map, where a later claim replaces an earlier one, so whatever is added
// last lies on top. A hidden window returns before its children are reached, so its whole subtree
// owns nothing.
void add_region(Window w, Rect clip) {
  if (!(w->attrib & kVisible)) return;
  screen::TextScreen& scr = host().screen();
  int cols = scr.cols(), rows = scr.rows();
  Rect r = w->rect;
  Rect c{std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
         std::min(r.bottom, clip.bottom)};
  auto& owner = g().owner;
  // Clamping to the screen matters as the map is one flat array: a column past the right edge
  // would land in the next row.
  for (int row = std::max(c.top, 0); row <= std::min(c.bottom, rows - 1); ++row)
    for (int col = std::max(c.left, 0); col <= std::min(c.right, cols - 1); ++col)
      owner[size_t(row * cols + col)] = Owner{w, false};
  // A shadow only sets a flag and leaves the cell's owner alone, so the window below still draws
  // there, in the shadow colour. For a rect with left 10, top 5, right 20, bottom 8, it takes
  // columns 21 and 22 of rows 6 to 9 and columns 12 to 20 of row 9.
  if ((w->attrib & kShadow) && w->state != WindowState::Minimized) {
    auto shade = [&](int col, int row) {
      if (col < clip.left || col > clip.right || row < clip.top || row > clip.bottom) return;
      if (col < 0 || row < 0 || col >= cols || row >= rows) return;
      owner[size_t(row * cols + col)].shadow = true;
    };
    for (int row = r.top + 1; row <= r.bottom + 1; ++row) {
      shade(r.right + 1, row);
      shade(r.right + 2, row);
    }
    for (int col = r.left + 2; col <= r.right; ++col) shade(col, r.bottom + 1);
  }
  // Children come after the parent's own cells, or the parent would claim theirs back.
  add_children(w, c);
}

void paint_tree(Window w) {
  if (!w->alive || !(w->attrib & kVisible)) return;
  send_message(w, Msg::Border);
  send_message(w, Msg::Paint);
  // The loop runs over a copy, as a message handler may create or destroy windows and so change
  // the list being walked.
  for (Window child : std::vector<Window>(w->children)) paint_tree(child);
}

}  // namespace

// Rebuilds the owner map from nothing; until it runs, a moved, shown or hidden window is still
// clipped by the old map. It paints nothing itself and only asks for a repaint. The top-level list
// runs from back to front.
void relayout() {
  Globals& s = g();
  if (!s.host) return;
  screen::TextScreen& scr = host().screen();
  s.owner.assign(size_t(scr.cols() * scr.rows()), Owner{});
  Rect whole{0, 0, scr.cols() - 1, scr.rows() - 1};
  for (Window w : s.top_levels)
    if (w->alive) add_region(w, whole);
  s.repaint_needed = true;
}

void repaint_all() {
  Globals& s = g();
  // Cleared before painting, so that a relayout caused by a handler during the paint sets it again
  // and is not lost.
  s.repaint_needed = false;
  screen::TextScreen& scr = host().screen();
  int cols = scr.cols();
  // A desktop of another size than the map cannot be indexed with it and is replaced by default
  // cells.
  if (s.desktop.size() != s.owner.size()) s.desktop.assign(s.owner.size(), screen::Cell{});
  for (size_t i = 0; i < s.owner.size(); ++i)
    if (!s.owner[i].wnd) {
      screen::Cell c = s.desktop[i];
      // Under a shadow the desktop keeps its character and changes only its colour.
      if (s.owner[i].shadow) c.attr = 0x08;
      scr.put(int(i) % cols, int(i) / cols, c);
    }
  for (Window w : std::vector<Window>(s.top_levels)) paint_tree(w);
}

// Paints the window and its children against the owner map as it stands, so a change of position
// or visibility needs relayout first.
void repaint(Window wnd) {
  if (!is_window(wnd) || !is_visible(wnd)) return;
  paint_tree(wnd);
}

bool owns(Window wnd, int col, int row) {
  screen::TextScreen& scr = host().screen();
  if (col < 0 || row < 0 || col >= scr.cols() || row >= scr.rows()) return false;
  size_t i = size_t(row * scr.cols() + col);
  return i < g().owner.size() && g().owner[i].wnd == wnd;
}

namespace {

// The cell at (col, row), on the screen, when `wnd` owns it; a shadow keeps its colour.
// False when the owner map ends there.
bool put_owned(screen::TextScreen& scr, const std::vector<Owner>& owner, Window wnd, int col, int row,
               uint8_t ch, uint8_t attr) {
  // The caller must have checked col and row against the screen. A cell of another window is
  // skipped but still gives true, so a caller's loop goes on past covered parts.
  size_t i = size_t(row * scr.cols() + col);
  if (i >= owner.size()) return false;
  if (owner[i].wnd == wnd) scr.put(col, row, screen::Cell{ch, owner[i].shadow ? uint8_t(0x08) : attr});
  return true;
}

}  // namespace

void put_cell(Window wnd, int col, int row, uint8_t ch, uint8_t attr) {
  screen::TextScreen& scr = host().screen();
  if (col < 0 || row < 0 || col >= scr.cols() || row >= scr.rows()) return;
  put_owned(scr, g().owner, wnd, col, row, ch, attr);
}

// A negative width means the length of the text; otherwise the text is cut or padded with blanks
// to the width. "OK" with width 4 writes O, K and two blanks.
void put_text(Window wnd, int col, int row, std::string_view s, uint8_t attr, int width) {
  if (width < 0) width = int(s.size());
  for (int i = 0; i < width; ++i)
    put_cell(wnd, col + i, row, i < int(s.size()) ? uint8_t(s[size_t(i)]) : ' ', attr);
}

void put_hot_text(Window wnd, int col, int row, std::string_view s, uint8_t attr,
                  uint8_t hot_attr, int width) {
  int x = 0;
  bool hot = false;
  for (char ch : s) {
    // The marker takes no cell and colours just the next character: "E~xit" with width 6 gives E,
    // a hot x, i, t and two blanks. A second tilde right after the first is drawn as the hot
    // character.
    if (ch == '~' && !hot) {
      hot = true;
      continue;
    }
    if (width >= 0 && x >= width) break;
    put_cell(wnd, col + x, row, uint8_t(ch), hot ? hot_attr : attr);
    hot = false;
    ++x;
  }
  for (; width >= 0 && x < width; ++x) put_cell(wnd, col + x, row, ' ', attr);
}

std::string strip_hot(std::string_view s) {
  std::string out;
  for (char ch : s)
    if (ch != '~') out += ch;
  return out;
}

// Gives 0 when there is no marker or nothing follows it. Only a to z are raised to capitals, so
// "E~xit" gives X and a digit stays as it is.
char hot_letter(std::string_view s) {
  size_t i = s.find('~');
  if (i == std::string_view::npos || i + 1 >= s.size()) return 0;
  char c = s[i + 1];
  return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}

uint8_t attr_of(WindowClass cls, int pair) {
  if (static_cast<int>(cls) >= kClassCount) cls = WindowClass::Normal;
  return g().colours.attr(cls, pair);
}

// A nonzero fixed_attr wins for every pair; 0 means the colours of the class apply.
uint8_t class_attr(Window wnd, int pair) {
  return wnd->fixed_attr ? wnd->fixed_attr : attr_of(wnd->cls, pair);
}

// Being active follows from the focus lying below the window in the tree; without a focus window
// no frame is active.
bool is_active_frame(Window wnd) {
  Window f = g().focus;
  if (!f) return false;
  if (is_ancestor(wnd, f)) return true;
  // While a menu of the window is open it stays active.
  return false;
}

void draw_box(Window wnd, Rect r, bool dbl, uint8_t attr) {
  const uint8_t tl = dbl ? 0xC9 : 0xDA, tr = dbl ? 0xBB : 0xBF, bl = dbl ? 0xC8 : 0xC0,
                br = dbl ? 0xBC : 0xD9, h = dbl ? 0xCD : 0xC4, v = dbl ? 0xBA : 0xB3;
  for (int c = r.left + 1; c < r.right; ++c) {
    put_cell(wnd, c, r.top, h, attr);
    put_cell(wnd, c, r.bottom, h, attr);
  }
  for (int row = r.top + 1; row < r.bottom; ++row) {
    put_cell(wnd, r.left, row, v, attr);
    put_cell(wnd, r.right, row, v, attr);
  }
  put_cell(wnd, r.left, r.top, tl, attr);
  put_cell(wnd, r.right, r.top, tr, attr);
  put_cell(wnd, r.left, r.bottom, bl, attr);
  put_cell(wnd, r.right, r.bottom, br, attr);
}

void draw_frame(Window w) {
  Rect r = w->rect;
  bool active = is_active_frame(w);
  if (w->state == WindowState::Minimized) {
    uint8_t a = attr_of(WindowClass::TitleBar, active ? kSelect : kStd);
    std::string t = "[" + w->title;
    // One cell is kept for the closing bracket: "Editor" in a width of 6 becomes "[Edit]". The
    // lower bound of 0 keeps a negative width from turning into a huge size_t.
    t = t.substr(0, size_t(std::max(r.width() - 1, 0))) + "]";
    put_text(w, r.left, r.top, t, a, r.width());
    return;
  }
  uint8_t frame = class_attr(w, kFrame);
  if (w->attrib & kHasBorder) draw_box(w, r, active, frame);
  if (w->attrib & kHasTitleBar) {
    uint8_t ta = attr_of(WindowClass::TitleBar, active ? kSelect : kStd);
    int left = r.left + ((w->attrib & kHasBorder) ? 1 : 0);
    int right = r.right - ((w->attrib & kHasBorder) ? 1 : 0);
    int width = right - left + 1;
    // The title bar replaces the top border between the corners, so the box has to be drawn before
    // it.
    for (int c = left; c <= right; ++c) put_cell(w, c, r.top, ' ', ta);
    std::string t = w->title.substr(0, size_t(std::max(width, 0)));
    put_text(w, left + (width - int(t.size())) / 2, r.top, t, ta);
    // The boxes come after the title and overwrite its ends when it fills the bar.
    if (w->attrib & kControlBox) put_cell(w, left, r.top, 0xF0, ta);
    if ((w->attrib & kMinMaxBox) && width > 4) {
      put_cell(w, right - 1, r.top, 0x1F, ta);
      put_cell(w, right, r.top, w->state == WindowState::Maximized ? 0x12 : 0x1E, ta);
    }
  } else if (!w->title.empty() && (w->attrib & kHasBorder)) {
    // A bordered window without title bar shows its title in the top border.
    std::string t = " " + w->title + " ";
    if (int(t.size()) > r.width() - 2) t = t.substr(0, size_t(std::max(r.width() - 2, 0)));
    put_text(w, r.left + (r.width() - int(t.size())) / 2, r.top, t, frame);
  }
}

// The bars lie on the border's own cells, so they must be drawn after draw_frame, which would
// otherwise wipe them out.
void draw_scroll_bars(Window w) {
  if (!(w->attrib & kHasBorder) || w->state == WindowState::Minimized) return;
  Rect r = w->rect;
  uint8_t a = class_attr(w, kFrame);
  if ((w->attrib & kVScrollBar) && r.height() > 3) {
    // Two corners and two arrows are taken off the height.
    int track = r.height() - 4;
    put_cell(w, r.right, r.top + 1, 0x1E, a);
    put_cell(w, r.right, r.bottom - 1, 0x1F, a);
    int thumb = -1;
    // Maps position 0 to the first track cell and the last position to the last cell: with a track
    // of 10 and a total of 101, position 50 gives 50 * 9 / 100 = 4 and position 100 gives 9. The
    // 64-bit product cannot overflow. With a total of 1 or less, thumb stays -1 and matches no
    // cell.
    if (track > 0 && w->scroll_total > 1)
      thumb = int(int64_t(w->scroll_pos) * (track - 1) / std::max(w->scroll_total - 1, 1));
    for (int i = 0; i < track; ++i)
      put_cell(w, r.right, r.top + 2 + i, i == thumb ? 0xB2 : 0xB0, a);
  }
  if ((w->attrib & kHScrollBar) && r.width() > 3 && !(w->attrib & kHasStatusBar)) {
    int track = r.width() - 4;
    put_cell(w, r.left + 1, r.bottom, 0x11, a);
    put_cell(w, r.right - 1, r.bottom, 0x10, a);
    int thumb = -1;
    if (track > 0 && w->hscroll_total > 1)
      thumb = int(int64_t(w->hscroll_pos) * (track - 1) / std::max(w->hscroll_total - 1, 1));
    for (int i = 0; i < track; ++i)
      put_cell(w, r.left + 2 + i, r.bottom, i == thumb ? 0xB2 : 0xB0, a);
  }
}

// Answers from the owner map, so it finds the topmost window, the window beneath a shadow, and
// nullptr on the bare desktop.
Window window_at(int col, int row) {
  screen::TextScreen& scr = host().screen();
  if (col < 0 || row < 0 || col >= scr.cols() || row >= scr.rows()) return nullptr;
  size_t i = size_t(row * scr.cols() + col);
  return i < g().owner.size() ? g().owner[i].wnd : nullptr;
}

// Only records the request in the window; the screen's cursor is not moved here.
void place_cursor(Window wnd, int col, int row) {
  wnd->wants_cursor = true;
  wnd->cursor_col = col;
  wnd->cursor_row = row;
}

void write_client(Window wnd, int col, int row, std::string_view cp437, uint8_t attr) {
  Rect c = client_rect(wnd);
  if (row < 0 || row >= c.height()) return;
  // A negative col cuts the text on the left: at col -2 in a client 10 wide, 15 characters give
  // width 12, and characters 2 to 11 fill columns 0 to 9.
  int width = std::min(int(cp437.size()), c.width() - col);
  for (int i = 0; i < width; ++i)
    if (col + i >= 0) put_cell(wnd, c.left + col + i, c.top + row, uint8_t(cp437[size_t(i)]), attr);
}

// As put_cell over the client area, taking the screen and the owner map once: a
// desktop's texture is most of a full repaint.
void fill_client(Window wnd, uint8_t ch, uint8_t attr) {
  Rect c = client_rect(wnd);
  screen::TextScreen& scr = host().screen();
  const std::vector<Owner>& owner = g().owner;
  // These clamps stand in for the bounds check of put_cell, which put_owned relies on. Indexes
  // rise through the scan, so once one is past the end of the map the rest are too and the fill
  // can stop.
  for (int row = std::max(c.top, 0); row <= std::min(c.bottom, scr.rows() - 1); ++row)
    for (int col = std::max(c.left, 0); col <= std::min(c.right, scr.cols() - 1); ++col)
      if (!put_owned(scr, owner, wnd, col, row, ch, attr)) return;
}

// --- Screen services ---------------------------------------------------------------

void beep() { host().beep(); }
int screen_rows() { return host().screen().rows(); }
int screen_cols() { return host().screen().cols(); }
pc::AdapterKind adapter() { return host().adapter(); }

void refresh_video_state() { relayout(); }

bool display_fits_rows(int rows) { return host().fits(screen_cols(), rows); }

// False means the mode did not change, which includes asking for the row count already set. 43
// rows need EGA or VGA, 50 rows VGA.
bool set_screen_rows(int rows) {
  pc::AdapterKind a = adapter();
  if (a != pc::AdapterKind::EGA && a != pc::AdapterKind::VGA) return false;
  if (rows != 25 && rows != 43 && rows != 50) return false;
  if (rows == 50 && a != pc::AdapterKind::VGA) return false;
  if (rows == screen_rows()) return false;
  if (!display_fits_rows(rows)) {
    message_box("Error", "The terminal is too small for " + std::to_string(rows) +
                             " lines; it needs " + std::to_string(rows) + " rows.");
    return false;
  }
  save_cursor();
  if (!host().set_rows(rows)) {
    // Drops the entry just saved, so a refused change leaves the stack as it was.
    g().cursor_stack.pop_back();
    return false;
  }
  screen::TextScreen& scr = host().screen();
  // The desktop and then the owner map must fit the new screen size before repaint_all, which
  // reads both with the same index.
  g().desktop.assign(size_t(scr.cols() * scr.rows()), screen::Cell{});
  restore_cursor();
  relayout();
  repaint_all();
  return true;
}

void save_cursor() {
  screen::TextScreen& scr = host().screen();
  g().cursor_stack.push_back(Globals::SavedCursor{scr.cursor_col(), scr.cursor_row(), scr.cursor_shape()});
}

void restore_cursor() {
  if (g().cursor_stack.empty()) return;
  Globals::SavedCursor c = g().cursor_stack.back();
  g().cursor_stack.pop_back();
  host().screen().set_cursor(c.col, c.row);
  host().screen().set_cursor_shape(c.shape);
}

void swap_cursor_stack() {
  auto& st = g().cursor_stack;
  if (st.size() >= 2) std::swap(st[st.size() - 1], st[st.size() - 2]);
}

// With A saved and B on the screen, the stack goes from A to A, B, then B, A; restoring shows A
// and leaves B saved. With an empty stack the cursor ends up unchanged.
void exchange_cursor() {
  save_cursor();
  swap_cursor_stack();
  restore_cursor();
}

// Changes only the visibility and keeps the rest of the shape, so show_cursor brings the same
// cursor back.
void hide_cursor() {
  g().cursor_hidden = true;
  screen::CursorShape s = host().screen().cursor_shape();
  s.visible = false;
  host().screen().set_cursor_shape(s);
}

void show_cursor() {
  g().cursor_hidden = false;
  screen::CursorShape s = host().screen().cursor_shape();
  s.visible = true;
  host().screen().set_cursor_shape(s);
}

// The mouse pointer is drawn by the terminal itself; nothing to do on the PC screen.
void show_mouse() {}
void hide_mouse() {}

void set_help_handler(HelpHandler handler) { g().help = handler; }

}  // namespace tk
