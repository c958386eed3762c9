// Host processes started on behalf of DOS programs.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/strings.h"
#include "platform/dos/spawn_internal.h"

// Builds what a host child process needs and starts it with posix_spawn: a filtered environment,
// redirected descriptors, default signals and, on request, a process group of its own. spawn_child
// runs argv[0] as a path without searching for it, so a bare command word goes through
// find_host_command first. Nothing here waits for the child; the caller gets its pid.
extern char** environ;

namespace dos::detail {

// Children inherit the machine (QUENDAL_MACHINE stays) but not its keyboard or log.
static std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view v = *e;
    // Inherited entries are dropped so that the empty ones added below are the only ones of their
    // name. The "=" keeps longer names with the same beginning.
    if (v.rfind("QUENDAL_KEYS=", 0) == 0 || v.rfind("QUENDAL_SCREEN_LOG=", 0) == 0) continue;
    env.emplace_back(v);
  }
  env.emplace_back("QUENDAL_KEYS=");
  env.emplace_back("QUENDAL_SCREEN_LOG=");
  return env;
}

int spawn_child(const std::vector<std::string>& argv, const ChildIo& io, pid_t& pid) {
  std::vector<char*> args;
  // args and envp only borrow from argv and env, so both must stay unchanged until posix_spawn
  // returns; env is complete before its pointers are taken.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env = child_environment();
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (io.stdin_fd >= 0) posix_spawn_file_actions_adddup2(&actions, io.stdin_fd, 0);
  if (io.stdout_null) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults, empty;
  // Ignored signals and the blocked mask survive an exec, so without this a parent that ignores
  // SIGINT would pass that on to the child.
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigemptyset(&empty);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &empty);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (io.own_group) {
    // Group 0 makes the child's own pid the group id.
    posix_spawnattr_setpgroup(&attr, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
    // Taken in the child before it runs, so that it never reads the terminal from the
    // background.
    if (io.terminal_fd >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&actions, io.terminal_fd);
  }
  posix_spawnattr_setflags(&attr, flags);

  // The error number is the return value, not errno; pid means something only when it is 0.
  int err = ::posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err;
}

std::string find_host_command(const std::string& word) {
  auto runnable = [](const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
  };
  if (word.find('/') != std::string::npos) return runnable(word) ? word : "";
  const char* path = ::getenv("PATH");
  for (const std::string& dir : base::split(path ? path : "/usr/bin:/bin", ':')) {
    // An empty PATH entry stands for the current directory, so the word foo becomes ./foo.
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + word;
    if (runnable(candidate)) return candidate;
  }
  return "";
}

}  // namespace dos::detail
