// The program: the command line with its optional modem setting file, the main menu
// and its letters, the maximum rate prompt.
#pragma once
#include <string>

#include "platform/dos/program.h"

namespace qdsetup {

inline constexpr const char* kVersion = "1.01";
inline constexpr const char* kDefaultDialFormat = "\rATDT %s\r";

int qdsetup_main(const dos::ProgramArgs& args);

// Reads a modem setting file; true when its string is taken (kept in the state).
bool read_modem_setting_file(const std::string& name);
void draw_main_screen();
// Runs the main menu until Save or Abandon.
void main_menu();
void rate_prompt();

}  // namespace qdsetup
