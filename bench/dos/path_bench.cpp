// The cost of resolving a DOS path of five components to its host file, as every open,
// find and exec pays it: once in the on-disk case (each component found directly) and
// once in another case (each component looked up in its directory).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"
#include "platform/pc/machine_config.h"
#include "platform/testing/temp_drive.h"

namespace {

struct Tree {
  qtest::TempDrive drive{"dos-bench"};
  std::string root = drive.root;
  Tree() {
    std::string dir = root;
    for (const char* part : {"Alpha", "Beta", "Gamma", "Delta"}) {
      dir += std::string("/") + part;
      std::filesystem::create_directories(dir);
      // Neighbours, so a lookup without the exact case has a directory to search.
      for (int i = 0; i < 30; ++i) std::ofstream(dir + "/file" + std::to_string(i) + ".txt");
    }
    std::ofstream(dir + "/Target.txt") << "x";
    pc::MachineConfig config;
    config.drives['C'] = root;
    dos::init(config, root + "/prog", "");
  }
  ~Tree() {
    if (::chdir("/") != 0) {
    }
  }
};

void resolve(benchmark::State& state, const char* path) {
  Tree tree;
  std::string out;
  for (auto _ : state) {
    if (dos::host_path(path, out) != dos::kOk) state.SkipWithError("path did not resolve");
    benchmark::DoNotOptimize(out);
  }
}

void BM_ResolveExactCase(benchmark::State& state) {
  resolve(state, "C:\\Alpha\\Beta\\Gamma\\Delta\\Target.txt");
}
void BM_ResolveOtherCase(benchmark::State& state) {
  resolve(state, "C:\\ALPHA\\BETA\\GAMMA\\DELTA\\TARGET.TXT");
}
BENCHMARK(BM_ResolveExactCase);
BENCHMARK(BM_ResolveOtherCase);

}  // namespace
