// The run time's abnormal stops: the fatal-error report, and the signals that would end
// the runner while a rewritten file still waits for its restore.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/pc/machine.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_internal.h"

namespace runtime {

namespace {

// Host paths resolved when the restore is armed, so that a signal handler can copy
// with nothing but system calls.
struct RestoreOnStop {
  bool armed = false;
  char from[PATH_MAX] = {};
  char to[PATH_MAX] = {};
  char temp[PATH_MAX] = {};  // beside `to`, hidden
  char mark[PATH_MAX] = {};  // deleted once `to` is back; may be empty
  struct sigaction previous[3] = {};
  bool handled[3] = {};
};
RestoreOnStop g_restore;
char g_remove[PATH_MAX] = {};  // the swap file while a program runs, else empty
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

bool write_all(int fd, const char* data, ssize_t size) {
  ssize_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, data + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += n;
  }
  return true;
}

// Async-signal-safe: the copy goes to `temp` and takes the name of `to` only when
// complete, so a full disk leaves `to` as it stood. True when `to` is back.
bool copy_raw(const char* from, const char* to, const char* temp) {
  int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = ::open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool ok = out >= 0;
  if (ok) {
    struct stat st;
    if (::stat(to, &st) == 0) ::fchmod(out, st.st_mode & 07777);
    char buffer[8192];
    ssize_t got;
    while (ok && (got = ::read(in, buffer, sizeof buffer)) != 0) {
      if (got < 0 && errno == EINTR) continue;
      ok = got > 0 && write_all(out, buffer, got);
    }
    ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(temp, to) == 0;
    if (!ok) ::unlink(temp);
  }
  ::close(in);
  return ok;
}

void clean_up_for_stop() {
  if (g_remove[0] != '\0') {
    ::unlink(g_remove);
    g_remove[0] = '\0';
  }
  if (!g_restore.armed) return;
  g_restore.armed = false;
  // The mark goes only with the copy back in place: a failed restore is redone by the
  // next run.
  if (copy_raw(g_restore.from, g_restore.to, g_restore.temp) && g_restore.mark[0] != '\0')
    ::unlink(g_restore.mark);
}

void on_signal(int sig) {
  // The running program first, with everything it started, and only once it has ended
  // is its script put back: nothing of the run outlives the runner.
  dos::end_running_program(sig);
  clean_up_for_stop();
  // Leave as the signal would have had it: the previous disposition, then the signal.
  for (int i = 0; i < 3; ++i)
    if (kSignals[i] == sig) sigaction(sig, &g_restore.previous[i], nullptr);
  raise(sig);
}

bool copy_into(char (&dest)[PATH_MAX], const std::string& s) {
  if (s.size() >= PATH_MAX) return false;
  std::memcpy(dest, s.c_str(), s.size() + 1);
  return true;
}

}  // namespace

void detail::set_remove_on_stop(std::string_view path) {
  std::string host;
  if (dos::host_path(path, host) != dos::kOk || !copy_into(g_remove, host)) g_remove[0] = '\0';
}

void detail::clear_remove_on_stop() { g_remove[0] = '\0'; }

void set_restore_on_stop(std::string_view from, std::string_view to, std::string_view mark) {
  clear_restore_on_stop();
  std::string host_from, host_to, host_mark;
  if (dos::host_path(from, host_from) != dos::kOk || dos::host_path(to, host_to) != dos::kOk)
    return;
  if (!mark.empty() && dos::host_path(mark, host_mark) != dos::kOk) return;
  const size_t slash = host_to.rfind('/') + 1;
  const std::string host_temp = host_to.substr(0, slash) + ".~" + host_to.substr(slash) + "." +
                                std::to_string(::getpid()) + "-stop";
  if (!copy_into(g_restore.from, host_from) || !copy_into(g_restore.to, host_to) ||
      !copy_into(g_restore.temp, host_temp) || !copy_into(g_restore.mark, host_mark))
    return;
  struct sigaction action = {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int i = 0; i < 3; ++i) {
    struct sigaction old = {};
    sigaction(kSignals[i], nullptr, &old);
    // A signal ignored when the runner started (nohup, a background job) stays ignored.
    g_restore.handled[i] = old.sa_handler != SIG_IGN;
    if (g_restore.handled[i]) sigaction(kSignals[i], &action, &g_restore.previous[i]);
  }
  g_restore.armed = true;
}

void clear_restore_on_stop() {
  for (int i = 0; i < 3; ++i) {
    if (g_restore.handled[i]) sigaction(kSignals[i], &g_restore.previous[i], nullptr);
    g_restore.handled[i] = false;
  }
  g_restore.armed = false;
}

void fatal_error(std::string_view what, int exit_status) {
  clean_up_for_stop();
  pc::end_run(exit_status, "Run time error: " + std::string(what));
}

}  // namespace runtime
