// A program run in a pseudo-terminal for the benchmarks that compare it with its peers:
// what it writes is counted and fed to a terminal emulator (libvterm), which also
// answers the program's queries and encodes the keys sent to it as the program asked
// (cursor keys in application mode or not).
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;

namespace bench {

class PtySession {
 public:
  using Env = std::vector<std::pair<std::string, std::string>>;
  // Starts `argv` with TERM=xterm-256color, a UTF-8 locale and `env` on top.
  PtySession(const std::vector<std::string>& argv, const Env& env = {}, int cols = 80, int rows = 25);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Seconds since the program was started.
  double elapsed() const;

  // Waits at most `ms` for output, then reads what is there; the bytes read.
  size_t pump(int ms);
  // Reads until nothing arrived for `quiet_ms` (at most `max_ms`); the bytes read.
  size_t settle(int quiet_ms, int max_ms = 20000);
  // Reads until the screen shows every text; false after `max_ms`.
  bool wait_for(const std::vector<std::string>& texts, int max_ms);
  // When the last byte arrived, in seconds since the start.
  double last_output() const { return last_output_; }

  void type(std::string_view text);
  void key(int vterm_key, int count = 1);  // a VTERM_KEY_* value

  std::string row(int r) const;
  bool shows(const std::string& text) const;
  size_t total_bytes() const { return total_; }

 private:
  void write_all(std::string_view bytes);
  static void on_output(const char* s, size_t len, void* self);

  pid_t pid_ = -1;
  int master_ = -1;
  int cols_, rows_;
  VTerm* vt_ = nullptr;
  std::string replies_;
  size_t total_ = 0;
  double last_output_ = 0;
  std::chrono::steady_clock::time_point start_;
};

// A document of `bytes` bytes of numbered lines, written once to `path`.
void write_document(const std::string& path, size_t bytes);

// The short form the test run asks for with QUENDAL_BENCH_BRIEF.
bool brief();

// Median of a list of figures.
double median(std::vector<double> v);

}  // namespace bench
