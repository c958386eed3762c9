// Time from process start to the first complete screen: corvanda's menu against mc,
// each started the same way in a detached tmux session of 80 by 25 on a private
// server, the screen polled with capture-pane. Reported as the ratio corvanda / mc
// (below 1: corvanda is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

const char* kSocket = "corvanda-bench";

std::string Capture(const std::string& session) {
  std::string cmd = std::string("tmux -L ") + kSocket + " capture-pane -p -t " + session +
                    " 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool Shows(const std::string& screen, const char* const* markers) {
  for (; *markers; ++markers)
    if (screen.find(*markers) == std::string::npos) return false;
  return true;
}

// Seconds until the session's screen shows every marker; negative on a time-out.
double TimeToScreen(const std::string& command, const char* const* markers) {
  const std::string session = "s";
  std::system((std::string("tmux -L ") + kSocket + " kill-server 2>/dev/null").c_str());
  auto start = std::chrono::steady_clock::now();
  std::string cmd = std::string("tmux -L ") + kSocket + " -f /dev/null new-session -d -x 80 -y 25 -s " +
                    session + " '" + command + "'";
  if (std::system(cmd.c_str()) != 0) return -1;
  double seconds = -1;
  while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
    if (Shows(Capture(session), markers)) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  std::system((std::string("tmux -L ") + kSocket + " kill-server 2>/dev/null").c_str());
  return seconds;
}

void BM_FirstScreenAgainstMc(benchmark::State& state) {
  if (std::system("command -v tmux >/dev/null && command -v mc >/dev/null") != 0) {
    state.SkipWithError("tmux and mc are needed");
    return;
  }
  const char* corvanda_markers[] = {"Duduvu Revide Vodi", "Vuviverov", nullptr};
  const char* mc_markers[] = {"Command", "Options", "Quit", nullptr};
  const std::string corvanda = std::string("env -u QUENDAL_MACHINE -u QUENDAL_KEYS ") +
                               QUENDAL_BIN + "/corvanda";
  const std::string mc = "env HOME=/tmp/corvanda-bench-home mc -u";
  std::system("mkdir -p /tmp/corvanda-bench-home");
  double corvanda_total = 0, mc_total = 0;
  int runs = 0;
  for (auto _ : state) {
    double c = TimeToScreen(corvanda, corvanda_markers);
    double m = TimeToScreen(mc, mc_markers);
    if (c < 0 || m < 0) {
      state.SkipWithError("a program did not show its first screen within 10 s");
      return;
    }
    corvanda_total += c;
    mc_total += m;
    ++runs;
  }
  state.counters["corvanda_ms"] = 1000 * corvanda_total / runs;
  state.counters["mc_ms"] = 1000 * mc_total / runs;
  state.counters["ratio"] = corvanda_total / mc_total;
}
BENCHMARK(BM_FirstScreenAgainstMc)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
