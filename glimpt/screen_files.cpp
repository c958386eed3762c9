// The screen files: a marked region as shaded PCL text or plain text, or the whole
// screen as it stands.
#include <cstdio>
#include <string>

#include "glimpt/glimpt.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/mouse.h"

namespace glimpt {
namespace {

// Vertical motion index 6, 8 lines per inch, PC-8, fixed pitch 16.67 cpi, 8.5 point,
// upright, medium, line printer.
constexpr const char* kPclHeader = "\x1b&l6C\x1b&l8D\x1b(10U\x1b(s0p16.67h8.5v0s0b0T";
// Portrait, symbol set 8U, proportional 10 point, typeface 4101.
constexpr const char* kPclTrailer = "\x1b&l0O\x1b(8U\x1b(s1p10v0s0b4101T";

// The gray rectangle under the `count` characters just written, on background `colour`.
std::string shading(int count, int colour, const GrayLevels& levels) {
  int level = levels.level[colour];
  if (colour == 7 || level == 0) return {};
  char text[128];
  std::snprintf(text, sizeof text, "\x1b&f0S\x1b&a%dC\x1b*p%dY\x1b*c%dg%db%dA\x1b*c2P\x1b&f1S",
                -count, -30, level, 40, 18 * count);
  return text;
}

// Dark gray on black prints as a full block, so text meant to be dim is not lost.
char printed_character(screen::Cell cell) {
  int background = cell.attr >> 4 & 7, foreground = cell.attr & 0x0F;
  return background == 0 && foreground == 8 ? char(0xDB) : char(cell.ch);
}

std::string region_text(bool pcl, const GrayLevels& levels, int left, int top, int right,
                        int bottom) {
  const screen::TextScreen& screen = bios::text_screen();
  std::string out;
  if (pcl) out += std::string(kPclHeader) + "\n";
  for (int row = top; row <= bottom; ++row) {
    int run_colour = -1, run_length = 0;
    for (int col = left; col <= right; ++col) {
      screen::Cell cell = screen.at(col, row);
      int background = cell.attr >> 4 & 7;
      if (pcl && background != run_colour) {
        if (run_colour >= 0) out += shading(run_length, run_colour, levels);
        run_colour = background;
        run_length = 0;
      }
      out += printed_character(cell);
      ++run_length;
    }
    if (pcl && run_colour >= 0) out += shading(run_length, run_colour, levels);
    out += "\n";
  }
  if (pcl) out += kPclTrailer;
  return out;
}

}  // namespace

std::string screen_file_name(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "SCREEN.%03d", number % 1000);
  return name;
}

void write_region_file(Options& options, const GrayLevels& levels, int left, int top,
                       int right, int bottom) {
  mouse::hide_cursor();
  std::string name = screen_file_name(options.file_number++);
  dos::TextFile file;
  if (dos::TextFile::create(name, file) != dos::kOk) return;
  file.write(region_text(!options.plain, levels, left, top, right, bottom));
  file.close();
}

bool write_screen_file(const Options& options) {
  std::string name = screen_file_name(options.file_number);
  dos::TextFile file;
  if (dos::TextFile::create(name, file) != dos::kOk) {
    dos::write_stdout("cannot open screen file " + name);
    return false;
  }
  std::string text;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      // The cursor on the cell of page 0, then the character there, as the video BIOS reads it.
      bios::set_cursor(col, row);
      pc::Registers r;
      r.set_ah(0x08);
      pc::interrupts::call(0x10, r);
      text += char(r.al());
    }
    text += "\n";
  }
  file.write(text);
  file.close();
  return true;
}

}  // namespace glimpt
