// The session host: the user's shell (or a command) in a pseudo-terminal as wide as the
// PC screen and as high, its output turned into PC cells and shown on the real
// terminal, the real terminal's keys decoded and given to the shell as the bytes a
// terminal would send. Extended key reports are asked of the real terminal, so that
// Ctrl+'.' and Ctrl+'-' arrive as keys; for terminals that cannot report them, a prefix
// chord (Ctrl+] by default, then "." or "-") gives them, shown in a status line below
// the PC screen.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/input_event.h"

namespace session {

struct HostOptions {
  std::vector<std::string> command;  // empty: the user's shell
  int rows = 25;                     // the PC screen's rows: 25, 43 or 50
  screen::KeyPress prefix;           // the prefix chord's first key
  std::string prefix_name = "Ctrl+]";
};

// Runs the session until the shell ends; its exit status (128 + signal when a signal
// ended it). The real terminal is restored on every way out. `error` says why the
// session could not start (no terminal, one too small, no pseudo-terminal): then -1.
int run_host(const HostOptions& options, std::string& error);

// What a prefix chord's second key stands for: Ctrl+'.' for ".", Ctrl+'-' for "-",
// the prefix key itself for the prefix key again; nullopt for anything else.
std::optional<screen::KeyPress> chord_key(const screen::KeyPress& prefix,
                                          const screen::KeyPress& second);

}  // namespace session
