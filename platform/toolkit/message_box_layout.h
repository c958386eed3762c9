// How a message box is sized and placed for its title, text and buttons: the text area
// never narrower than the buttons or the title need, the box never larger than the
// screen allows, the buttons centred on one row.
#pragma once
#include <string>
#include <string_view>

namespace tk {

struct MessageBoxLayout {
  int text_height = 1, text_width = 0;  // the text area
  int height = 0, width = 0;            // the whole box
  int col = 0, row = 0;                 // top left on the screen (centred)
  int button_row = 0;                   // inside the box
  int first_button_col = 0, second_button_col = 0;
};

// 1 plus the line feeds, at most rows - 10.
int message_text_height(std::string_view text, int screen_rows);
// The longest line, at most columns - 10.
int message_text_width(std::string_view text, int screen_cols);

MessageBoxLayout lay_out_message_box(std::string_view title, std::string_view text,
                                     int button_count, int screen_cols, int screen_rows);

// The text as it fits the text area: lines beyond its height dropped, each line cut at
// its width.
std::string fit_message_text(std::string_view text, int height, int width);

}  // namespace tk
