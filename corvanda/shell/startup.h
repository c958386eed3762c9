// The program entry and the menu session: the video-mode check, the home directory,
// the resident service question, then one session of the menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos/program.h"
#include "platform/toolkit/window.h"

namespace corvanda {

// Program-wide state, kept for the whole run (a resident copy keeps it across pop-ups).
struct ProgramState {
  int16_t argument_count = 0;          // program name included
  std::vector<std::string> arguments;  // as passed, the program's own path first
  size_t argument_cursor = 0;          // argument 1 is the element after it
  std::string program_path;            // the options and help are found from it
  bool single_document = false;
  int saved_cursor_col = 0, saved_cursor_row = 0;
};
ProgramState& Program();
const std::string& ProgramPath();

// Program entry: answers the exit status.
int ProgramEntry(const dos::ProgramArgs& args);
// The same over the arguments as strings, the program's path in DOS form.
int ProgramEntry(const std::vector<std::string>& arguments, const std::string& program_path);

// One session of the menu; answers the exit status it ended with.
int RunMenuSession();
void EndMenuSession();
// Opens every normal file that matches the argument.
void ExpandDocumentArguments(tk::Window app, const std::string& argument);

// PIT channel 2 at about 100 Hz for one timer tick.
void SoundBeep();

inline constexpr uint32_t kLowMemory = 15000;

}  // namespace corvanda
