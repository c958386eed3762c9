/*
 * Starts a program on a new pseudo-terminal and hands the caller its master end. After the fork in
 * spawn_in_pty, the child resets what it inherited and replaces itself with the program, while the
 * parent sets up the master and fills in PtyChild. A failed exec shows only on the terminal and in
 * the exit status, so program_found can look for the program beforehand.
 */
#include "platform/session/pty_child.h"

#include "platform/base/strings.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace session {
namespace {

// In the child, after forkpty: nothing here may return to the host's code.
[[noreturn]] void start_child(const std::vector<std::string>& argv) {
  struct termios modes;
  if (tcgetattr(0, &modes) == 0) {
    modes.c_iflag |= IUTF8;
    modes.c_cc[VERASE] = 0x7F;  // Backspace sends DEL, as the host encodes it
    tcsetattr(0, TCSANOW, &modes);
  }
  // Ignored signals and the signal mask survive exec, so both are put back. Signals that cannot be
  // changed, such as SIGKILL, are passed over.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  close_range(3, ~0U, 0);
  setenv("TERM", "xterm-256color", 1);
  // The pointers borrow argv's strings, which last until exec; execvp needs the closing null.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  std::fprintf(stderr, "%s: %s\r\n", args[0], std::strerror(errno));
  // Unlike exit, this skips the exit handlers and stdio buffers the fork copied from the host.
  _exit(127);
}

}  // namespace

bool spawn_in_pty(const std::vector<std::string>& argv, int cols, int rows, PtyChild& child,
                  std::string& error) {
  if (argv.empty()) {
    error = "no program to run";
    return false;
  }
  struct winsize size = {};
  size.ws_col = (unsigned short)cols;
  size.ws_row = (unsigned short)rows;
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) {
    error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  // Does not return, so what follows runs in the parent only.
  if (pid == 0) start_child(argv);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  child = PtyChild{master, pid};
  return true;
}

bool program_found(const std::string& program, std::string& error) {
  auto runnable = [](const std::string& path) { return ::access(path.c_str(), X_OK) == 0; };
  if (program.find('/') != std::string::npos) {
    if (runnable(program)) return true;
    error = program + ": " + std::strerror(errno);
    return false;
  }
  const char* path = std::getenv("PATH");
  // An empty entry means the current directory: program x is tried as ./x.
  for (const std::string& dir : base::split(path ? path : "/usr/bin:/bin", ':'))
    if (runnable((dir.empty() ? "." : dir) + "/" + program)) return true;
  error = program + ": command not found";
  return false;
}

void resize_pty(int master, int cols, int rows) {
  struct winsize size = {};
  size.ws_col = (unsigned short)cols;
  size.ws_row = (unsigned short)rows;
  ioctl(master, TIOCSWINSZ, &size);
}

}  // namespace session
