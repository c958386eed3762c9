/*
 * Waits on the watched descriptors and caught signals with one poll and runs their handlers on the
 * caller's stack. A signal only sets its flag in arrived and writes a byte to a pipe; that byte
 * ends the poll, and run_once then calls the handler for each flag it finds. The handlers live in
 * one shared object that nothing locks, so registering and running belong on one thread.
 */
#include "platform/screen/event_loop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <vector>

namespace screen::event_loop {
namespace {

constexpr int kSignals = 65;

struct Watch {
  int fd;
  Handler on_ready;
};

struct Loop {
  std::map<int, Watch> watches;
  // Ids are not reused after unwatch(), so an id noted before a poll cannot match a later watch.
  int next_id = 1;
  Handler signal_handlers[kSignals];
  std::function<bool()> input_probe;
};

Loop& loop() {
  static Loop l;
  return l;
}

// The self-pipe, made once; both ends non-blocking and closed on exec.
int wake_pipe[2] = {-1, -1};
std::atomic<bool> arrived[kSignals];

void make_pipe() {
  if (wake_pipe[0] >= 0) return;
  if (::pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
}

void on_any_signal(int signal) { notify_from_signal(signal); }

void drain_pipe() {
  char bytes[64];
  while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

bool run_signal_handlers() {
  bool ran = false;
  for (int s = 1; s < kSignals; ++s) {
    // Cleared before the handler runs, so a signal that comes during it is kept for the next pass.
    if (!arrived[s].exchange(false)) continue;
    // A copy: the handler may replace itself.
    Handler h = loop().signal_handlers[s];
    if (h) {
      h();
      ran = true;
    }
  }
  return ran;
}

}  // namespace

int watch(int fd, Handler on_ready) {
  Loop& l = loop();
  int id = l.next_id++;
  l.watches[id] = Watch{fd, std::move(on_ready)};
  return id;
}

void unwatch(int id) { loop().watches.erase(id); }

void on_signal(int signal, Handler handler) {
  if (signal <= 0 || signal >= kSignals) return;
  make_pipe();
  bool installing = bool(handler);
  loop().signal_handlers[signal] = std::move(handler);
  struct sigaction sa {};
  sa.sa_handler = installing ? on_any_signal : SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // the loop wakes through the pipe, not through EINTR
  sigaction(signal, &sa, nullptr);
}

void notify_from_signal(int signal) {
  int saved_errno = errno;
  if (signal > 0 && signal < kSignals) arrived[signal] = true;
  if (wake_pipe[1] >= 0) {
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::write(wake_pipe[1], &byte, 1);  // a full pipe is awake already
  }
  errno = saved_errno;
}

bool take_arrived(int signal) { return signal > 0 && signal < kSignals && arrived[signal].exchange(false); }

bool run_once(int timeout_ms) {
  make_pipe();
  // Signals that came while nothing waited are taken before any wait.
  if (run_signal_handlers()) {
    drain_pipe();
    return true;
  }
  Loop& l = loop();
  std::vector<pollfd> fds;
  std::vector<int> ids;
  // The pipe holds slot 0, so the watch in slot i has its id at i - 1. poll skips a negative
  // descriptor, which covers a pipe that could not be made.
  fds.push_back(pollfd{wake_pipe[0], POLLIN, 0});
  for (const auto& [id, w] : l.watches) {
    fds.push_back(pollfd{w.fd, POLLIN, 0});
    ids.push_back(id);
  }
  int r = ::poll(fds.data(), nfds_t(fds.size()), timeout_ms);
  // A signal can interrupt poll despite SA_RESTART; its handler still runs in this call.
  if (r <= 0) return run_signal_handlers();
  bool ran = false;
  if (fds[0].revents) {
    // Drained before the flags are read: a signal coming in between leaves a byte that ends the
    // next poll.
    drain_pipe();
    ran = run_signal_handlers();
  }
  for (size_t i = 1; i < fds.size(); ++i) {
    if (!fds[i].revents) continue;
    // A handler may unwatch others (or itself): look each one up again.
    auto it = l.watches.find(ids[i - 1]);
    if (it == l.watches.end()) continue;
    // Copied because the handler may erase its own watch while it is running.
    Handler h = it->second.on_ready;
    h();
    ran = true;
  }
  return ran;
}

bool input_waiting() {
  const auto& probe = loop().input_probe;
  return probe && probe();
}

void set_input_waiting(std::function<bool()> probe) { loop().input_probe = std::move(probe); }

}  // namespace screen::event_loop
