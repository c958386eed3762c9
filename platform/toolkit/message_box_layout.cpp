/*
 * Sizes a message box in character cells and trims its text to fit. The two measuring functions
 * count the lines and find the longest one, each capped at ten below the screen's size, and
 * lay_out_message_box widens the result for buttons and title before deriving the box, its
 * position and the button columns. The text height and width it yields are what fit_message_text
 * can cut by. Nothing is kept between calls.
 */
#include "platform/toolkit/message_box_layout.h"

#include <algorithm>

namespace tk {

int message_text_height(std::string_view text, int screen_rows) {
  int lines = 1 + int(std::count(text.begin(), text.end(), '\n'));
  return std::min(lines, screen_rows - 10);
}

int message_text_width(std::string_view text, int screen_cols) {
  int longest = 0;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    size_t len = (end == std::string_view::npos ? text.size() : end) - start;
    longest = std::max(longest, int(len));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return std::min(longest, screen_cols - 10);
}

MessageBoxLayout lay_out_message_box(std::string_view title, std::string_view text,
                                     int button_count, int screen_cols, int screen_rows) {
  MessageBoxLayout l;
  l.text_height = message_text_height(text, screen_rows);
  // Two buttons under " Quit to DOS?", 13 characters, give max(13, 20) = 20, hence a box 24 wide.
  l.text_width = std::max(message_text_width(text, screen_cols), 9 * button_count + 2);
  if (int(title.size()) + 2 > l.text_width) l.text_width = int(title.size()) + 2;
  l.height = l.text_height + 6;
  l.width = l.text_width + 4;
  l.col = (screen_cols - l.width) / 2;
  l.row = (screen_rows - l.height) / 2;
  l.button_row = l.height - 4;
  if (button_count == 1) {
    l.first_button_col = (l.width - 10) / 2;
  } else {
    l.first_button_col = (l.width - 20) / 2;
    l.second_button_col = l.first_button_col + 10;
  }
  return l;
}

std::string fit_message_text(std::string_view text, int height, int width) {
  std::string out;
  size_t start = 0;
  for (int line = 0; line < height; ++line) {
    size_t end = text.find('\n', start);
    std::string_view row = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (line > 0) out += '\n';
    // A negative width would turn into a huge size_t and keep the whole row, hence the floor at 0.
    out += row.substr(0, size_t(std::max(width, 0)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace tk
