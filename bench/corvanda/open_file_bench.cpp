// Opening a large text file until its first line shows: corvanda against mcedit and
// nano, each in an 80 by 25 pseudo-terminal on the same file, at 1, 20 and 100 MB
// (ratios below 1: corvanda is faster); the cost per megabyte shows whether the time
// grows linearly. Peak memory is corvanda's own highest resident size opening the file
// in a headless run, over the file's size. The test run uses small files.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/pty_session.h"

namespace {

const std::string kHome = "/tmp/corvanda-open-bench-" + std::to_string(getpid());

// The scratch home: mcedit asks before opening files above its threshold, which is set
// past the sizes here; a headless machine and an empty key script for the memory run.
void PrepareHome() {
  std::filesystem::create_directories(kHome + "/.config/mc");
  std::ofstream(kHome + "/.config/mc/ini") << "[Midnight-Commander]\neditor_filesize_threshold=1024M\n";
  std::ofstream(kHome + "/machine.ini") << "[machine]\nclock = virtual\ndisplay = headless\n";
  std::ofstream(kHome + "/keys.txt") << "";
}

std::string Document(size_t megabytes) {
  std::string path = kHome + "/doc" + std::to_string(megabytes) + ".txt";
  if (!std::filesystem::exists(path)) bench::write_document(path, megabytes << 20);
  return path;
}

// corvanda's highest resident size opening `path` headless, in bytes; 0 when it failed.
double PeakResident(const std::string& path) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("QUENDAL_MACHINE", (kHome + "/machine.ini").c_str(), 1);
    setenv("QUENDAL_KEYS", (kHome + "/keys.txt").c_str(), 1);
    setenv("QUENDAL_SCREEN_LOG", "", 1);
    if (!freopen("/dev/null", "w", stderr)) _exit(127);
    std::string program = std::string(QUENDAL_BIN) + "/corvanda";
    execl(program.c_str(), program.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || WEXITSTATUS(status) == 127) return 0;
  return double(usage.ru_maxrss) * 1024;
}

void BM_OpenLargeFile(benchmark::State& state) {
  if (std::system("command -v mcedit >/dev/null && command -v nano >/dev/null") != 0)
    return state.SkipWithError("mcedit and nano are needed");
  PrepareHome();
  const size_t megabytes = size_t(state.range(0));
  const std::string file = Document(megabytes);
  const bench::PtySession::Env env = {{"HOME", kHome}, {"QUENDAL_MACHINE", ""}, {"QUENDAL_KEYS", ""},
                                      {"QUENDAL_SCREEN_LOG", ""}};
  const std::map<std::string, std::vector<std::string>> programs = {
      {"corvanda", {std::string(QUENDAL_BIN) + "/corvanda", file}},
      {"mcedit", {"mcedit", file}},
      {"nano", {"nano", "--ignorercfiles", file}},
  };
  std::map<std::string, std::vector<double>> ms;
  for (auto _ : state) {
    for (const auto& [name, argv] : programs) {
      bench::PtySession s(argv, env);
      if (!s.started() || !s.wait_for({"Line 1:", "Line 2:"}, 30000))
        return state.SkipWithError((name + " did not show the file").c_str());
      ms[name].push_back(1000 * s.last_output());  // when the bytes that showed it came
    }
  }
  const double ours = bench::median(ms["corvanda"]);
  for (const auto& [name, runs] : ms) state.counters[name + "_ms"] = bench::median(runs);
  state.counters["ratio_mcedit"] = ours / bench::median(ms["mcedit"]);
  state.counters["ratio_nano"] = ours / bench::median(ms["nano"]);
  state.counters["corvanda_ms_per_MB"] = ours / double(megabytes);
  state.counters["peak_over_size"] = PeakResident(file) / double(megabytes << 20);
  std::filesystem::remove_all(kHome);
}
BENCHMARK(BM_OpenLargeFile)
    ->Apply([](benchmark::internal::Benchmark* b) {
      for (int mb : bench::brief() ? std::vector<int>{1, 4} : std::vector<int>{1, 20, 100}) b->Arg(mb);
    })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::brief() ? 1 : 5);

}  // namespace
