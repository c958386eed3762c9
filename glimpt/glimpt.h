// glimpt, the resident screen print utility: on Ctrl+Period the user marks part of the
// text screen, which is written to the next numbered screen file as shaded PCL text or
// as plain text. Names are the program's own (lower case with underscores).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace glimpt {

// The options of the command line, read once at start and kept while resident.
struct Options {
  bool plain = false;        // -PLAIN: plain text, no PCL, no gray-scale dialog
  bool whole_screen = false; // -ALL: save the whole screen at once
  int file_number = 0;       // the number of the next screen file
};
Options read_options(int argc, const char* const* argv);

// Gray level in percent for each background colour (attribute bits 4 to 6).
struct GrayLevels {
  std::array<uint16_t, 8> level;
};
extern const GrayLevels kDefaultGrayLevels;
extern const std::array<const char*, 8> kColourNames;
// The values a level can take, in the order the dialog steps through them.
extern const std::array<uint16_t, 9> kAllowedLevels;

// Shows the levels and lets the user change them before going resident (standard
// output and the console keyboard); returns when the user accepts.
void gray_scale_dialog(GrayLevels& levels);

// The screen file of a capture: "SCREEN.%03d" in the current directory.
std::string screen_file_name(int number);
// A rectangle of the text screen (corners included) to the screen file numbered
// `options.file_number`, which goes up by one whether or not the file could be made.
// An unmakeable file is skipped silently.
void write_region_file(Options& options, const GrayLevels& levels, int left, int top,
                       int right, int bottom);
// The whole screen (-ALL) to the screen file of the current number, which stays as it
// is, so every capture rewrites the same file. False when the file cannot be made
// (after saying so on standard output).
bool write_screen_file(const Options& options);

// The body of the pop-up: marking with the keyboard or the mouse, then the file.
// Returns true when the user asked for the resident copy's removal (F10).
bool capture_body(Options& options, const GrayLevels& levels);

}  // namespace glimpt
