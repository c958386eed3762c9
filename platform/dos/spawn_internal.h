// Starting host processes for exec and for "| command" devices.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

namespace dos::detail {

struct ChildIo {
  int stdin_fd = -1;         // -1: inherited
  bool stdout_null = false;  // stdout to /dev/null
  bool own_group = false;    // a process group of its own, led by the child
  int terminal_fd = -1;      // with own_group: the terminal whose foreground it takes
};

// Starts argv[0] (a host path) with the children's environment (the host's, with
// QUENDAL_KEYS and QUENDAL_SCREEN_LOG empty) and default SIGINT/SIGQUIT/SIGPIPE/SIGXFSZ.
// Returns 0 or the errno of the failed start.
int spawn_child(const std::vector<std::string>& argv, const ChildIo& io, pid_t& pid);

// The host file a command word names: a path, or the word looked up along the host's
// PATH; "" when there is none.
std::string find_host_command(const std::string& word);

}  // namespace dos::detail
