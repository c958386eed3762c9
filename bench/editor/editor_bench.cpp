// The editor against nano and mcedit, each in an 80 by 25 pseudo-terminal on the same
// document: what reaches the terminal for one Down that scrolls the document window a
// line, and for one character typed inside a line (median bytes of several presses);
// and 3,000 PgDn arriving at once in a 20 MB document: bytes written and the time until
// the screen is still. Counters: each program's figure and the ratios (ours / peer).
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "bench/pty_session.h"

namespace {

struct Peer {
  const char* name;
  std::vector<std::string> argv;  // the document is appended
};

const std::string kHome = "/tmp/quendal-editor-bench-" + std::to_string(getpid());
// The documents and the editors' settings go when the run ends.
const struct RemoveHome {
  ~RemoveHome() {
    std::error_code ec;
    std::filesystem::remove_all(kHome, ec);
  }
} remove_home;

std::vector<Peer> editors(bool with_nano = true) {
  std::vector<Peer> p = {{"corvanda", {std::string(QUENDAL_BIN) + "/corvanda"}},
                         {"mcedit", {"mcedit"}}};
  if (with_nano) p.push_back({"nano", {"nano", "--ignorercfiles"}});
  return p;
}

bench::PtySession::Env environment() {
  std::filesystem::create_directories(kHome);
  return {{"HOME", kHome}, {"QUENDAL_MACHINE", ""}, {"QUENDAL_KEYS", ""}, {"QUENDAL_SCREEN_LOG", ""}};
}

bool installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0;
}

std::string document(size_t bytes) {
  std::string path = kHome + "/doc" + std::to_string(bytes) + ".txt";
  if (!std::filesystem::exists(path)) {
    std::filesystem::create_directories(kHome);
    bench::write_document(path, bytes);
  }
  return path;
}

// Opens the document and waits until its first lines show and the screen is still.
bool open(bench::PtySession& s) {
  if (!s.started() || !s.wait_for({"Line 1:", "Line 2:"}, 30000)) return false;
  s.settle(200);
  return true;
}

void report(benchmark::State& state, const std::map<std::string, double>& figure, const char* unit) {
  for (const auto& [name, value] : figure) state.counters[name + unit] = value;
  for (const char* peer : {"nano", "mcedit"})
    if (figure.count(peer) && figure.at(peer) > 0)
      state.counters[std::string("ratio_") + peer] = figure.at("corvanda") / figure.at(peer);
}

// Median bytes of the presses that come after `warmup` presses of the same key.
double bytes_per_press(bench::PtySession& s, int key, int warmup, int measured) {
  s.key(key, warmup);
  s.settle(100);
  std::vector<double> bytes;
  for (int i = 0; i < measured; ++i) {
    s.key(key);
    bytes.push_back(double(s.settle(20)));
  }
  return bench::median(bytes);
}

// Each editor on a 1 MB document: `measure` gives its figure, or an error.
using Measure = std::function<bool(bench::PtySession&, double&)>;
void each_editor(benchmark::State& state, const Measure& measure) {
  if (!installed("nano") || !installed("mcedit")) return state.SkipWithError("nano and mcedit are needed");
  std::string doc = document(1 << 20);
  std::map<std::string, double> figure;
  for (auto _ : state) {
    for (const Peer& p : editors()) {
      std::vector<std::string> argv = p.argv;
      argv.push_back(doc);
      bench::PtySession s(argv, environment());
      if (!open(s)) return state.SkipWithError((std::string(p.name) + " did not show the document").c_str());
      if (!measure(s, figure[p.name]))
        return state.SkipWithError((std::string(p.name) + " did not do it").c_str());
    }
  }
  report(state, figure, "_bytes");
}

void BM_DownThatScrolls(benchmark::State& state) {
  each_editor(state, [](bench::PtySession& s, double& bytes) {
    // Past the window's foot (at most 23 text rows), every Down scrolls.
    bytes = bytes_per_press(s, VTERM_KEY_DOWN, 26, 9);
    return s.shows("Line 36:") && !s.shows("Line 1:");
  });
}
BENCHMARK(BM_DownThatScrolls)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CharacterTypedInsideALine(benchmark::State& state) {
  each_editor(state, [](bench::PtySession& s, double& bytes) {
    s.key(VTERM_KEY_DOWN, 5);
    s.key(VTERM_KEY_RIGHT, 12);
    s.settle(50);
    std::vector<double> each;
    for (int i = 0; i < 9; ++i) {
      s.type("x");
      each.push_back(double(s.settle(20)));
    }
    bytes = bench::median(each);
    return s.shows("xxxxxxxxxquick") && s.shows("Line 6: the ");
  });
}
BENCHMARK(BM_CharacterTypedInsideALine)->Unit(benchmark::kMillisecond)->Iterations(1);

// The burst goes in one piece as fast as the terminal takes it; the time runs from the
// first key to the last byte drawn, the screen still for half a second after it.
void BM_KeyBurst(benchmark::State& state) {
  if (!installed("mcedit")) return state.SkipWithError("mcedit is needed");
  const size_t megabytes = bench::brief() ? 2 : 20;
  const int keys = bench::brief() ? 300 : 3000;
  std::string doc = document(megabytes << 20);
  std::map<std::string, double> seconds, screens;
  for (auto _ : state) {
    for (const Peer& p : editors(false)) {
      std::vector<std::string> argv = p.argv;
      argv.push_back(doc);
      bench::PtySession s(argv, environment());
      if (!open(s)) return state.SkipWithError((std::string(p.name) + " did not show the document").c_str());
      size_t before = s.total_bytes();
      double start = s.elapsed();
      s.key(VTERM_KEY_PAGEDOWN, keys);
      s.settle(500, 120000);
      seconds[p.name] = s.last_output() - start;
      screens[p.name] = double(s.total_bytes() - before) / (80.0 * 25.0);
      // Every key was taken: its window pages by its 20 text rows.
      if (std::string(p.name) == "corvanda" && !s.shows("Line " + std::to_string(keys * 20 + 1) + ":"))
        return state.SkipWithError("corvanda did not page through every key");
    }
  }
  report(state, seconds, "_s");
  state.counters["corvanda_screens_written"] = screens["corvanda"];
  state.counters["mcedit_screens_written"] = screens["mcedit"];
  state.counters["keys"] = keys;
}
BENCHMARK(BM_KeyBurst)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
