// Per-file cost of wizard's loop against xargs -n1 running the same trivial program
// over the same 1,000 names. The runner also rewrites and restores the script for every
// file; the target is at most 1.5 times xargs's per-file cost (the "ratio" counter).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
constexpr int kNames = 1000;
constexpr const char* kTrivial = "/bin/true";

// Runs argv in `cwd` with `env`, standard input from `in` (or /dev/null); wall seconds.
double timed_run(std::vector<std::string> argv, const std::string& cwd,
                 std::vector<std::string> env, const std::string& in, int& status) {
  std::vector<char*> args, envp;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  status = -1;
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
    waitpid(pid, &status, 0);
  auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  return std::chrono::duration<double>(end - start).count();
}

void BM_WizardAgainstXargs(benchmark::State& state) {
  char tmpl[] = "/tmp/wizard-bench-XXXXXX";
  const std::string dir = mkdtemp(tmpl), root = dir + "/c", work = root + "/WORK";
  fs::create_directories(work);
  std::ofstream(dir + "/machine.ini")
      << "[machine]\nclock = virtual\ndisplay = headless\n[drives]\nC = " << root << "\n";
  std::ofstream(work + "/ZEDI.INI") << "[CONTROLLER]\r\nRUN TRUE.EXE LOGIN.SCR\r\n"
                                    << "FILE LOGIN.SCR\r\nRESP NAMES.TXT\r\nEXCH myletter\r\n";
  std::ofstream(work + "/LOGIN.SCR") << "  connect\r\n  send myletter\r\n  hang up\r\n";
  {
    std::ofstream names(work + "/NAMES.TXT");
    for (int i = 0; i < kNames; ++i) names << "FILE" << i << ".TXT\r\n";
  }
  {
    std::ofstream plain(dir + "/names.lf");
    for (int i = 0; i < kNames; ++i) plain << "FILE" << i << ".TXT\n";
  }
  fs::create_symlink(kTrivial, work + "/TRUE.EXE");
  const std::vector<std::string> env = {"QUENDAL_MACHINE=" + dir + "/machine.ini", "QUENDAL_KEYS=",
                                        "QUENDAL_SCREEN_LOG=", "PATH=/usr/bin:/bin"};

  double wizard_s = 0, xargs_s = 0;
  int wizard_status = 0, xargs_status = 0;
  for (auto _ : state) {
    wizard_s += timed_run({std::string(QUENDAL_BIN) + "/wizard"}, work, env, "", wizard_status);
    xargs_s += timed_run({"/usr/bin/xargs", "-n1", kTrivial}, work, env, dir + "/names.lf",
                         xargs_status);
  }
  if (wizard_status != 0 || xargs_status != 0)
    state.SkipWithError("a run failed");
  const double runs = static_cast<double>(state.iterations()) * kNames;
  state.counters["wizard_us_per_file"] = wizard_s / runs * 1e6;
  state.counters["xargs_us_per_file"] = xargs_s / runs * 1e6;
  state.counters["ratio"] = wizard_s / xargs_s;
  fs::remove_all(dir);
}
BENCHMARK(BM_WizardAgainstXargs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
