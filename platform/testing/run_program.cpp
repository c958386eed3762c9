#include "platform/testing/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/testing/temp_drive.h"

namespace qtest {

namespace fs = std::filesystem;

namespace {

// Waits for `pid` at most `timeout_ms`; false when the time ran out first. A kernel
// without pidfd gets an unbounded wait.
bool wait_bounded(pid_t pid, int timeout_ms, int& status) {
  // Through syscall(): the libc wrapper of this Debian is declared without C linkage.
  int fd = int(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int ready;
    do ready = poll(&p, 1, timeout_ms);
    while (ready < 0 && errno == EINTR);
    close(fd);
    if (ready == 0) return false;
  }
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return true;
}

}  // namespace

std::string built_program(const std::string& name) { return std::string(QUENDAL_BIN) + "/" + name; }

Run run_program(const Command& c) {
  TempDrive scratch("quendal-run");
  const std::string in_path = scratch.beside("stdin"), out_path = scratch.beside("stdout"),
                    err_path = scratch.beside("stderr");
  write_file(in_path, c.input);
  if (!c.screen_log.empty()) fs::remove(c.screen_log);

  std::map<std::string, std::string> vars = {{"PATH", "/usr/bin:/bin"}, {"HOME", scratch.dir}};
  for (const auto& [k, v] : c.env) vars[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::vector<std::string> arg_strings = {c.program};
  arg_strings.insert(arg_strings.end(), c.args.begin(), c.args.end());
  std::vector<char*> argv;
  for (auto& s : arg_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!c.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, c.cwd.c_str());
  // A group of its own, so a hung run goes with everything it started; signals as a
  // freshly started program has them.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  // The limit and the ignored SIGXFSZ pass to the child only through this process, for
  // the moment of the start.
  struct rlimit old_limit = {};
  struct sigaction old_xfsz = {};
  if (c.max_file_size > 0) {
    sigdelset(&all, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attr, &all);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_xfsz);
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    small.rlim_cur = static_cast<rlim_t>(c.max_file_size);
    setrlimit(RLIMIT_FSIZE, &small);
  }

  Run r;
  pid_t pid;
  int spawn_error = posix_spawn(&pid, c.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (c.max_file_size > 0) {
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_xfsz, nullptr);
  }
  if (spawn_error == 0) {
    int status = 0;
    if (wait_bounded(pid, c.timeout_ms, status)) {
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
      kill(-pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      r.timed_out = true;
    }
  }
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  if (spawn_error != 0) r.err += "[cannot start " + c.program + ": " + strerror(spawn_error) + "]";
  if (r.timed_out) r.err += "[killed after " + std::to_string(c.timeout_ms) + " ms]";
  if (!c.screen_log.empty()) {
    r.log = read_file(c.screen_log);
    static_cast<ScreenLog&>(r) = parse_screen_log(r.log);
  }
  return r;
}

Run run_headless(const TempDrive& d, const std::string& program, const std::string& sections) {
  MachineFile m;
  m.sections = sections;
  m.screen_log = d.screen_log();
  m.attributes = true;
  d.write_machine(m);
  Command c;
  c.program = built_program(program);
  c.env = {{"QUENDAL_MACHINE", d.machine_file()}, {"TERM", "dumb"}};
  c.screen_log = d.screen_log();
  return run_program(c);
}

}  // namespace qtest
