// A program run in a pseudo-terminal, as a terminal emulator runs its shell: the child
// gets a terminal of the given size as its standard input, output and error, a clean
// signal state and nothing else of the host's descriptors.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace session {

struct PtyChild {
  int master = -1;  // non-blocking, close-on-exec
  pid_t pid = -1;
};

// Starts `argv` (argv[0] looked up along PATH) with TERM set to a terminal type that
// matches what the host emulates. False, with `error` set, when no pseudo-terminal could
// be had; a program that cannot be started ends the child with status 127 after saying
// why on the terminal.
bool spawn_in_pty(const std::vector<std::string>& argv, int cols, int rows, PtyChild& child,
                  std::string& error);
// Whether `program` can be started as spawn_in_pty would look for it (along PATH when
// it holds no "/"); `error` names it and says why not.
bool program_found(const std::string& program, std::string& error);
// The terminal's new size; the child gets SIGWINCH.
void resize_pty(int master, int cols, int rows);

}  // namespace session
