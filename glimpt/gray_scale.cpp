// The gray-scale settings, chosen on the console before going resident.
#include <cstdio>
#include <string>

#include "glimpt/glimpt.h"
#include "platform/dos/dos.h"
#include "platform/pc/bios.h"

namespace glimpt {

const GrayLevels kDefaultGrayLevels = {{45, 45, 30, 15, 45, 15, 30, 0}};
const std::array<const char*, 8> kColourNames = {"Black", "Blue",    "Green", "Cyan",
                                                 "Red",   "Magenta", "Brown", "White"};
const std::array<uint16_t, 9> kAllowedLevels = {0, 2, 10, 15, 30, 45, 70, 90, 100};

namespace {

std::string format(const char* pattern, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, pattern, values...);
  return text;
}

void bell() { dos::write_stdout("\a"); }

// One key without echo, as its ASCII code (0 for a key that has none).
uint8_t read_console_key() { return uint8_t(bios::read_key()); }

void show_levels(const GrayLevels& levels) {
  dos::write_stdout("\n  Gray scale defaults:");
  for (int i = 0; i < 8; ++i)
    dos::write_stdout(format("\n     %d. %-7.7s %d%%", i, kColourNames[i], levels.level[i]));
  dos::write_stdout(
      "\n\nEnter number of a color to change,\nEsc to return to defaults,\nOr Enter to accept "
      "settings\n...");
}

void change_colour(GrayLevels& levels, int colour) {
  size_t position = kAllowedLevels.size() - 1;  // a level not among the first eight: 100
  for (size_t i = 0; i + 1 < kAllowedLevels.size(); ++i)
    if (kAllowedLevels[i] == levels.level[colour]) position = i;
  dos::write_stdout(format("\n  %s:", kColourNames[colour]));
  dos::write_stdout("\n  Sp = change, Esc = quit, Enter = accept\n");
  for (;;) {
    dos::write_stdout(format("\r%3d%%", kAllowedLevels[position]));
    switch (read_console_key()) {
      case ' ': position = (position + 1) % kAllowedLevels.size(); break;
      case '\r': levels.level[colour] = kAllowedLevels[position]; return;
      case 0x1B: return;
      default: bell();
    }
  }
}

}  // namespace

void gray_scale_dialog(GrayLevels& levels) {
  for (;;) {
    show_levels(levels);
    uint8_t key = read_console_key();
    // The key is echoed; a control character is not, since its byte would reach the
    // terminal as a control rather than as a picture of the key.
    if (key >= 0x20 && key < 0x7F) dos::write_stdout(std::string(1, char(key)));
    if (key == '\r') return;
    if (key == 0x1B)
      levels = kDefaultGrayLevels;
    else if (key >= '0' && key <= '7')
      change_colour(levels, key - '0');
    else
      bell();
  }
}

}  // namespace glimpt
