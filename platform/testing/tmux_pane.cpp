/*
 * Drives a tmux server from a test by running tmux commands through the shell. Each pane object
 * has its own server socket, and each command names it through the prefix in `tmux_`. start() must
 * come first, since it creates the session "probe" that the other commands address. What is typed
 * shows up in the pane some time later, so tests poll with the wait functions rather than capture
 * at once.
 */
#include "platform/testing/tmux_pane.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace qtest {
namespace {

// The exit status is dropped: a command that fails and one that prints nothing both give "".
std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The text in single quotes for sh.
std::string quoted(const std::string& text) {
  std::string out = "'";
  // A quote inside single quotes has to close them, add an escaped quote and open them again: it's
  // becomes 'it'\''s'.
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxPane::TmuxPane(int cols, int rows) : cols_(cols), rows_(rows) {
  // The process id keeps test processes apart, the counter the panes within one process.
  static int count = 0;
  tmux_ = "env -u TMUX tmux -L quendal-test-" + std::to_string(getpid()) + "-" +
          std::to_string(count++) + " -f /dev/null ";
}

// This runs before the members are destroyed, so the server is told to stop while the script's
// directory still exists.
TmuxPane::~TmuxPane() { run(tmux_ + "kill-server 2>/dev/null"); }

bool TmuxPane::start(const std::string& script) {
  write_file(dir_ + "/pane.sh", script);
  // With -d tmux returns once the session exists, so success says nothing about how the script
  // fares.
  return std::system((tmux_ + "new-session -d -x " + std::to_string(cols_) + " -y " +
                      std::to_string(rows_) + " -s probe 'sh " + dir_ + "/pane.sh'")
                         .c_str()) == 0;
}

std::string TmuxPane::capture() { return run(tmux_ + "capture-pane -p -t probe"); }

std::string TmuxPane::format(const char* f) {
  std::string s = run(tmux_ + "display-message -p -t probe '" + f + "'");
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// `k` reaches the shell unquoted, so "C-a Enter" is two keys.
void TmuxPane::keys(const std::string& k) { run(tmux_ + "send-keys -t probe " + k); }
// With -l tmux looks up no key names: "Enter" is typed as five letters.
void TmuxPane::type(const std::string& text) { run(tmux_ + "send-keys -t probe -l " + quoted(text)); }
void TmuxPane::resize(int cols, int rows) {
  run(tmux_ + "resize-window -t probe -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

bool TmuxPane::wait_for(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    // The condition is tested before the clock, so one that already holds succeeds without
    // sleeping.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool TmuxPane::wait_for_cursor(int col, int row) {
  // Both coordinates come from one query, so they belong to the same moment.
  std::string want = std::to_string(col) + "," + std::to_string(row);
  return wait_for([&] { return format("#{cursor_x},#{cursor_y}") == want; });
}

std::string TmuxPane::capture_rows(int rows) {
  std::string shown = capture();
  size_t at = 0;
  for (int row = 0; row < rows && at != std::string::npos; ++row) at = shown.find('\n', at) + 1;
  return shown.substr(0, at);
}

bool TmuxPane::wait_for_text(const std::string& text) {
  return wait_for([&] { return capture().find(text) != std::string::npos; });
}

}  // namespace qtest
