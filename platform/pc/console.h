// Positioned console output for the programs that draw text screens without the
// toolkit: columns and rows count from 1, text goes to the PC screen at the cursor with
// the current attribute.
#pragma once
#include <cstdint>
#include <string_view>

namespace console {

void clear_screen();
void goto_xy(int col, int row);
int where_x();
int where_y();
void put(std::string_view cp437);     // at the cursor, advancing; CR and LF move it
void set_attribute(uint8_t attr);
uint8_t attribute();
void high_video();                    // intensity bit on
void low_video();                     // intensity bit off
void delay_seconds(int seconds);      // on the clock

}  // namespace console
