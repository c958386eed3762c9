// wizard: runs one program once for every file named in a response file, with the
// program's script rewritten so that the dummy value names that file.
#pragma once
#include <cstdint>

#include "platform/runtime/runtime.h"

namespace wizard {

using runtime::Text;

// The runner's one global record. Plain texts and numbers only: with -S the record goes
// to the swap file while the program runs.
struct RunnerState {
  Text program_name;     // own file name, at most 8 characters
  Text home_dir;         // where the runner returns at the end
  int16_t home_drive = 0;
  bool swap_enabled = false;
  int16_t quit_number = 0;
  bool change_dir = false;
  Text dummy_value;
  Text run_command;
  Text response_file;
  Text script_file;
  Text backup_file;
  Text mark_file;        // beside the backup while the script may stand rewritten
  Text start_dir;        // current directory after the setup file, ending in a backslash
};
extern RunnerState g_state;
void reset_state();

inline constexpr int16_t kDefaultQuitNumber = 2500;
inline constexpr int kResponseOpenFailed = 398;
inline constexpr int kResponseReadFailed = 399;
inline constexpr int kResponseEmpty = 501;

// Start-up to exit: the runner's exit code.
int RunWizard(std::string_view command_tail);
// Reads the CONTROLLER section of a setup file: 0, 1 (no RUN), 2 (no FILE), 7 (cannot
// open), 8 (a line failed to read).
int ReadSetupFile(std::string_view name);
// The per-file loop over the response file; answers 0, 398, 399, 501 or the last exit
// value.
int ProcessResponseFile(std::string_view response_file);
// Writes WORK.SCR from the script with the dummy value replaced by `name`; 1 when the
// script was rewritten.
int ExchangeDummyValue(std::string_view name);
void PrepareRunCommand();
// Copies the backup over the script; a failure is the fatal error (and the mark stays,
// so that the next run restores the script first).
void restore_script();
// A full name for `name` along the runner's own directory and PATH; empty when none.
Text SearchPath(std::string_view name);
// DOS names never held blanks, host names often do: a path the runner writes into the
// command line is put in double quotes when it holds a blank, so it stays one word.
Text QuotedPath(const Text& path);

// The runner's own directory, ending in a backslash.
Text own_directory();
// Relative: starts neither with a backslash nor with a drive letter and colon.
bool is_relative(std::string_view name);

}  // namespace wizard
