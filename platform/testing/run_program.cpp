/*
 * Starts programs for tests with a small fixed environment and default signal handling, and
 * gathers their output and exit status in a Run. One path passes the standard streams through
 * files in a scratch directory; the other puts the program on a pseudo-terminal and types keys as
 * expected text appears. Both take arguments, environment and spawn attributes from Start, and
 * both report a failed start or a kill at the timeout as bracketed text in err. Headless runs
 * write a machine file first, then take the file-based path.
 */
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
#include <chrono>
#include <cstdlib>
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
    // Zero from poll means the time ran out. The child has not been reaped then, so the caller
    // must kill it and wait for it.
    if (ready == 0) return false;
  }
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  return true;
}

}  // namespace

std::string built_program(const std::string& name) { return std::string(QUENDAL_BIN) + "/" + name; }

namespace {

// What every run starts from: its argument vector and environment, and signals as a
// freshly started program has them.
struct Start {
  std::vector<std::string> arg_strings, env_strings;
  std::vector<char*> argv, envp;
  posix_spawnattr_t attr;
  sigset_t defaults;
  Start(const Command& c, const std::string& home, short flags) {
    std::map<std::string, std::string> vars = {{"PATH", "/usr/bin:/bin"}, {"HOME", home}};
    // Applied after the defaults, so a command can replace PATH or HOME. Nothing else is inherited
    // from the test process.
    for (const auto& [k, v] : c.env) vars[k] = v;
    for (const auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
    // The pointers are taken only once env_strings is complete, since growing the vector could
    // move the strings. They point into this object, which is why it cannot be copied.
    for (auto& s : env_strings) envp.push_back(s.data());
    envp.push_back(nullptr);
    arg_strings = {c.program};
    arg_strings.insert(arg_strings.end(), c.args.begin(), c.args.end());
    for (auto& s : arg_strings) argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, short(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
  }
  ~Start() { posix_spawnattr_destroy(&attr); }
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;
};

}  // namespace

Run run_program(const Command& c) {
  TempDrive scratch("quendal-run");
  const std::string in_path = scratch.beside("stdin"), out_path = scratch.beside("stdout"),
                    err_path = scratch.beside("stderr");
  write_file(in_path, c.input);
  // A log left by an earlier run would otherwise be read back as this run's.
  if (!c.screen_log.empty()) fs::remove(c.screen_log);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The change of directory happens before the program is executed, so a relative c.program is
  // looked up from c.cwd.
  if (!c.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, c.cwd.c_str());
  // A group of its own, so a hung run goes with everything it started.
  Start start(c, scratch.dir, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's pid its group id as well, which the kill(-pid) at the timeout relies
  // on.
  posix_spawnattr_setpgroup(&start.attr, 0);

  // The limit and the ignored SIGXFSZ pass to the child only through this process, for
  // the moment of the start.
  struct rlimit old_limit = {};
  struct sigaction old_xfsz = {};
  if (c.max_file_size > 0) {
    // Taken out of the defaults, or the spawn would reset the signal and undo the ignore. With it
    // ignored, a write past the limit fails with EFBIG instead of ending the program.
    sigdelset(&start.defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&start.attr, &start.defaults);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old_xfsz);
    getrlimit(RLIMIT_FSIZE, &old_limit);
    struct rlimit small = old_limit;
    // Only the soft limit is lowered; with the hard limit untouched, the old value can be put back
    // without privileges.
    small.rlim_cur = static_cast<rlim_t>(c.max_file_size);
    setrlimit(RLIMIT_FSIZE, &small);
  }

  Run r;
  pid_t pid;
  int spawn_error = posix_spawn(&pid, c.program.c_str(), &actions, &start.attr,
                                start.argv.data(), start.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (c.max_file_size > 0) {
    setrlimit(RLIMIT_FSIZE, &old_limit);
    sigaction(SIGXFSZ, &old_xfsz, nullptr);
  }
  if (spawn_error == 0) {
    int status = 0;
    if (wait_bounded(pid, c.timeout_ms, status)) {
      // A death by signal is told as a shell tells it: SIGKILL, 9, gives 137.
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
      kill(-pid, SIGKILL);
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
      r.timed_out = true;
    }
  }
  r.out = read_file(out_path);
  r.err = read_file(err_path);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (spawn_error != 0) r.err += "[cannot start " + c.program + ": " + strerror(spawn_error) + "]";
  if (r.timed_out) r.err += "[killed after " + std::to_string(c.timeout_ms) + " ms]";
  if (!c.screen_log.empty()) {
    r.log = read_file(c.screen_log);
    static_cast<ScreenLog&>(r) = parse_screen_log(r.log);
  }
  return r;
}

Run run_on_terminal(const Command& c, const std::vector<std::pair<std::string, std::string>>& steps) {
  TempDrive scratch("quendal-run");
  Run r;
  // O_NOCTTY keeps the terminal from becoming the test process's own, and O_CLOEXEC keeps the
  // master out of the child.
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    if (master >= 0) close(master);
    r.err = "[no pseudo-terminal]";
    return r;
  }
  const std::string slave = ptsname(master);
  // A session of its own, in which the first open makes the terminal the controlling one.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, slave.c_str(), O_RDWR, 0);
  if (!c.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, c.cwd.c_str());
  Start start(c, scratch.dir, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  int spawn_error = posix_spawn(&pid, c.program.c_str(), &actions, &start.attr,
                                start.argv.data(), start.envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) {
    close(master);
    r.err = "[cannot start " + c.program + ": " + strerror(spawn_error) + "]";
    return r;
  }
  // What the terminal shows until every holder of it has gone, each step's keys typed
  // once its text has been shown.
  size_t step = 0, seen = 0;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(c.timeout_ms);
  while (!ended) {
    while (step < steps.size() && r.out.find(steps[step].first, seen) != std::string::npos) {
      // The search resumes after the matched text, so two steps that both wait for ">" need it
      // shown twice.
      seen = r.out.find(steps[step].first, seen) + steps[step].first.size();
      if (write(master, steps[step].second.data(), steps[step].second.size()) < 0) break;
      ++step;
    }
    // The deadline covers the whole run, so poll gets only what is left of it, however often
    // output arrives.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, int(left)) <= 0) continue;
    char buffer[512];
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got > 0) r.out.append(buffer, size_t(got));
    // On Linux the read fails with EIO once the last descriptor on the child's side is closed;
    // that is the normal end here.
    ended = got <= 0;
  }
  int status = 0;
  if (!ended) {
    r.timed_out = true;
    kill(pid, SIGKILL);
  }
  // A killed child is waited for too, so that no zombie stays behind.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  if (!r.timed_out) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  else r.err += "[killed after " + std::to_string(c.timeout_ms) + " ms]";
  close(master);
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
  // The same path went into the machine file above, so run_program reads and parses the log this
  // run wrote.
  c.screen_log = d.screen_log();
  return run_program(c);
}

}  // namespace qtest
