// The options record: editor, display and printer settings, held for the whole program
// run and stored as one 227-byte block in Corvanda.cfg beside the program.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvanda {

inline constexpr size_t kOptionsRecordSize = 227;
inline constexpr size_t kVersionStampSize = 15;
inline constexpr char kVersionStamp[] = "  Version 1.00";
inline constexpr int kColourClasses = 22;
inline constexpr int kColourPairs = 4;

enum ColourScheme : uint8_t { kSchemeColour = 0, kSchemeMono = 1, kSchemeReverse = 2 };

struct OptionsRecord {
  std::array<char, kVersionStampSize> version_stamp{};  // NUL-terminated
  uint8_t colour_scheme = kSchemeColour;
  uint16_t snow_check = 0;
  uint16_t insert_mode = 1;
  uint16_t tab_width = 4;
  uint16_t word_wrap = 1;
  uint16_t border = 1;
  uint16_t title = 1;
  uint16_t status_bar = 1;
  uint16_t texture = 1;
  uint16_t screen_lines = 25;
  std::array<char, 5> printer_port{'L', 'p', 't', '1', 0};  // NUL-terminated
  uint16_t page_length = 66;
  uint16_t line_width = 80;
  uint16_t left_margin = 6;
  uint16_t right_margin = 70;
  uint16_t top_margin = 3;
  uint16_t bottom_margin = 55;
  // [window class][pair][0 foreground, 1 background]
  uint8_t colours[kColourClasses][kColourPairs][2] = {};

  OptionsRecord();
};

using OptionsBytes = std::array<uint8_t, kOptionsRecordSize>;

// The file form, byte for byte (16-bit fields little-endian, some at odd offsets).
OptionsBytes EncodeOptions(const OptionsRecord& options);
OptionsRecord DecodeOptions(const OptionsBytes& bytes);

// Program-wide options state; a resident copy keeps it across pop-up sessions.
struct OptionsState {
  OptionsRecord record;
  bool file_was_read = false;  // an options file was opened in this run
};
OptionsState& Options();
void ResetOptions();

// The program path up to and including its last backslash, then "Corvanda.cfg".
std::string OptionsFilePath(std::string_view program_path);

// Reads the options file once per run; answers whether a file was opened. A file with
// another stamp is deleted and the defaults stay.
bool LoadOptions(std::string_view program_path);
// Writes the 227 bytes; failure is silent.
void SaveOptions(std::string_view program_path);

}  // namespace corvanda
