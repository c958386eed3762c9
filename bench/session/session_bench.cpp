// tsrhost against tmux, each as the outer program of an 80 by 26 pseudo-terminal (25
// rows for the shell, one for the status line):
// - output: `cat` of a 50 MB text file, from the command typed until the prompt is
//   back on the outer screen; counters: each one's seconds and ratio_tmux (ours /
//   tmux's; at most 1 is the target);
// - a key: from a byte written on the outer side until the program inside (a raw `cat`
//   into a pipe) has it, median of many; the same with no host in between gives the
//   kernel's share, and host_us (tsrhost's figure less that one) the host's own
//   processing (target: under 1000);
// - memory: the resident size of a host idle at a shell prompt (target: under 10 MB).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/pty_session.h"

namespace {

const std::string kHome = "/tmp/quendal-session-bench-" + std::to_string(getpid());
constexpr int kCols = 80, kRows = 26;

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0;
}

bench::PtySession::Env environment() {
  std::filesystem::create_directories(kHome);
  return {{"HOME", kHome}, {"SHELL", "/bin/sh"}, {"PS1", "$ "}, {"ENV", ""},
          {"QUENDAL_MACHINE", ""}, {"XDG_RUNTIME_DIR", ""}};
}

std::string tsrhost() { return std::string(QUENDAL_BIN) + "/tsrhost"; }
std::string tmux_socket() { return kHome + "/tmux.sock"; }

// The outer program running `command` (a shell command line): the host, tmux, or none.
std::vector<std::string> outer(const std::string& name, const std::string& command) {
  if (name == "tsrhost") return {tsrhost(), "sh", "-c", command};
  if (name == "tmux") return {"tmux", "-S", tmux_socket(), "-f", "/dev/null", "new-session", command};
  return {"sh", "-c", command};
}

// tmux's server outlives the client the session ran in.
struct TmuxServer {
  ~TmuxServer() { std::system(("tmux -S " + tmux_socket() + " kill-server 2>/dev/null").c_str()); }
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CatUntilThePromptIsBack(benchmark::State& state) {
  if (!installed("tmux")) return state.SkipWithError("tmux is needed");
  const size_t megabytes = bench::brief() ? 2 : 50;
  std::string file = kHome + "/text" + std::to_string(megabytes) + ".txt";
  std::filesystem::create_directories(kHome);
  if (!std::filesystem::exists(file)) bench::write_document(file, megabytes << 20);
  TmuxServer server;
  std::map<std::string, double> seconds;
  for (auto _ : state) {
    for (const char* name : {"tsrhost", "tmux"}) {
      bench::PtySession s(outer(name, "exec sh"), environment(), kCols, kRows);
      if (!s.started() || !s.wait_for({"$ "}, 10000))
        return state.SkipWithError((std::string(name) + " showed no prompt").c_str());
      s.settle(100);
      auto start = std::chrono::steady_clock::now();
      // The marker is spelt apart on the command line, so only the echo shows it whole.
      s.type("cat " + file + "; echo DO''NE\r");
      if (!s.wait_for({"DONE", "$ "}, 600000))
        return state.SkipWithError((std::string(name) + " did not get the prompt back").c_str());
      seconds[name] = seconds_since(start);
      if (!s.shows("the quick brown fox"))
        return state.SkipWithError((std::string(name) + " did not show the text").c_str());
    }
  }
  state.counters["tsrhost_s"] = seconds["tsrhost"];
  state.counters["tmux_s"] = seconds["tmux"];
  state.counters["ratio_tmux"] = seconds["tsrhost"] / seconds["tmux"];
}
BENCHMARK(BM_CatUntilThePromptIsBack)->Unit(benchmark::kMillisecond)->Iterations(1);

// Median microseconds from a byte written to the outer terminal until the raw `cat`
// inside has passed it on into a pipe.
double key_latency_us(const std::string& name, int keys, std::string& error) {
  std::string fifo = kHome + "/keys." + name;
  ::unlink(fifo.c_str());
  if (::mkfifo(fifo.c_str(), 0600) != 0) return error = "cannot make " + fifo, 0;
  int in = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  bench::PtySession s(outer(name, "stty raw -echo; echo ready; exec cat > " + fifo), environment(),
                      kCols, kRows);
  double result = 0;
  if (!s.started() || !s.wait_for({"ready"}, 10000)) {
    error = name + " did not start the program";
  } else {
    s.settle(100);
    std::vector<double> figures;
    for (int i = 0; i < keys + 20 && error.empty(); ++i) {
      auto start = std::chrono::steady_clock::now();
      s.type("x");
      pollfd p{in, POLLIN, 0};
      char byte;
      if (::poll(&p, 1, 2000) <= 0 || ::read(in, &byte, 1) != 1) error = name + " did not pass a key on";
      double us = seconds_since(start) * 1e6;
      if (i >= 20) figures.push_back(us);  // the first ones warm the caches up
      s.pump(0);
    }
    result = bench::median(figures);
  }
  ::close(in);
  ::unlink(fifo.c_str());
  return result;
}

void BM_KeyToTheForeground(benchmark::State& state) {
  if (!installed("tmux")) return state.SkipWithError("tmux is needed");
  TmuxServer server;
  const int keys = bench::brief() ? 30 : 500;
  std::map<std::string, double> us;
  for (auto _ : state) {
    for (const char* name : {"direct", "tsrhost", "tmux"}) {
      std::string error;
      us[name] = key_latency_us(name, keys, error);
      if (!error.empty()) return state.SkipWithError(error.c_str());
    }
  }
  for (const auto& [name, value] : us) state.counters[name + "_us"] = value;
  state.counters["host_us"] = us["tsrhost"] - us["direct"];
}
BENCHMARK(BM_KeyToTheForeground)->Unit(benchmark::kMillisecond)->Iterations(1);

long resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

void BM_IdleHostMemory(benchmark::State& state) {
  double megabytes = 0;
  for (auto _ : state) {
    bench::PtySession s({tsrhost(), "sh"}, environment(), kCols, kRows);
    if (!s.started() || !s.wait_for({"$ "}, 10000)) return state.SkipWithError("tsrhost showed no prompt");
    s.type("echo idle\r");
    s.settle(300);
    long kb = resident_kb(s.pid());
    if (kb < 0) return state.SkipWithError("no resident size for tsrhost");
    megabytes = double(kb) / 1024;
  }
  state.counters["rss_MB"] = megabytes;
}
BENCHMARK(BM_IdleHostMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
