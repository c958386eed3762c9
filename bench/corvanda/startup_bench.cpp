// Time from process start to the first complete screen: corvanda's menu against nano
// (an empty buffer) and mc, each started in an 80 by 25 pseudo-terminal whose emulator
// answers their queries; the time is taken when the screen first shows every marker
// of the program's finished screen. Median of the runs; ratios below 1: corvanda is
// faster.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "bench/pty_session.h"

namespace {

struct Program {
  const char* name;
  std::vector<std::string> argv;
  std::vector<std::string> markers;  // the last things drawn on its first screen
};

void BM_FirstScreen(benchmark::State& state) {
  if (std::system("command -v nano >/dev/null && command -v mc >/dev/null") != 0)
    return state.SkipWithError("nano and mc are needed");
  const std::string home = "/tmp/corvanda-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(home);
  const bench::PtySession::Env env = {{"HOME", home}, {"QUENDAL_MACHINE", ""}, {"QUENDAL_KEYS", ""},
                                      {"QUENDAL_SCREEN_LOG", ""}};
  const Program programs[] = {
      {"corvanda", {std::string(QUENDAL_BIN) + "/corvanda"}, {"Duduvu Revide Vodi", "Vuviverov", ":"}},
      {"nano", {"nano", "--ignorercfiles"}, {"GNU nano", "^X Exit", "^G Help"}},
      {"mc", {"mc", "-u"}, {"Command", "Options", "Quit"}},
  };
  std::map<std::string, std::vector<double>> ms;
  // Each round starts with the next program, so none always runs right after the same
  // other (mc leaves the caches colder than nano does).
  size_t round = 0;
  for (auto _ : state) {
    for (size_t k = 0; k < std::size(programs); ++k) {
      const Program& p = programs[(k + round) % std::size(programs)];
      bench::PtySession s(p.argv, env);
      if (!s.started() || !s.wait_for(p.markers, 10000))
        return state.SkipWithError((std::string(p.name) + " did not show its first screen").c_str());
      ms[p.name].push_back(1000 * s.last_output());
    }
    ++round;
  }
  std::filesystem::remove_all(home);
  for (const auto& [name, runs] : ms) state.counters[name + "_ms"] = bench::median(runs);
  state.counters["ratio_nano"] = bench::median(ms["corvanda"]) / bench::median(ms["nano"]);
  state.counters["ratio_mc"] = bench::median(ms["corvanda"]) / bench::median(ms["mc"]);
}
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(31);

}  // namespace
