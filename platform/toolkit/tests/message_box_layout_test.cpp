// The message box's layout rules on their own: sizes, button places, the 11-column
// minimum, long titles, text cut to the screen.
#include <gtest/gtest.h>

#include <string>

#include "platform/toolkit/message_box_layout.h"

namespace tk {
namespace {

// Feeds titles, texts and button counts to the layout functions for an 80 by 25 screen and
// compares the sizes and places with worked values; no window is made. In these values the box is
// 4 wider than its text width and 6 taller than its line count.
TEST(MessageBoxLayout, Sizes) {
  struct {
    const char* title; const char* text; int buttons; int text_width, width, height;
    int first, second;
  } cases[] = {
      {"Error", "Gone.", 1, 11, 15, 7, 2, 0},                  // the 11-column minimum
      {"", " Quit to DOS?", 2, 20, 24, 7, 2, 12},             // two buttons need 20
      {"A rather long title for a box", "Yes?", 2, 31, 35, 7, 7, 17},
      {"", "one\ntwo\nthree", 1, 11, 15, 9, 2, 0},
  };
  for (auto c : cases) {
    MessageBoxLayout l = lay_out_message_box(c.title, c.text, c.buttons, 80, 25);
    // The long title has 29 characters and gives a text width of 31, more than the 20 that two
    // buttons need.
    EXPECT_EQ(l.text_width, c.text_width) << c.text;
    EXPECT_EQ(l.width, c.width) << c.text;
    EXPECT_EQ(l.height, c.height) << c.text;
    EXPECT_EQ(l.button_row, c.height - 4) << c.text;
    EXPECT_EQ(l.first_button_col, c.first) << c.text;
    if (c.buttons == 2) {
      EXPECT_EQ(l.second_button_col, c.second) << c.text;
    }
    EXPECT_EQ(l.col, (80 - c.width) / 2);
    EXPECT_EQ(l.row, (25 - c.height) / 2);
  }
}

TEST(MessageBoxLayout, TextIsCutToTheScreen) {
  std::string tall;
  for (int i = 0; i < 30; ++i) tall += "line\n";
  std::string wide(100, 'w');
  MessageBoxLayout l = lay_out_message_box("", tall, 1, 80, 25);
  EXPECT_EQ(l.text_height, 15);
  EXPECT_EQ(l.height, 21);
  l = lay_out_message_box("", wide, 1, 80, 25);
  EXPECT_EQ(l.text_width, 70);
  EXPECT_EQ(l.width, 74);
  // One line of 70 columns is allowed, so the w's are cut and the line ab is dropped.
  EXPECT_EQ(fit_message_text(wide + "\nab", 1, 70), std::string(70, 'w'));
  EXPECT_EQ(fit_message_text("abc\nde\nf", 2, 2), "ab\nde");
}

}  // namespace
}  // namespace tk
