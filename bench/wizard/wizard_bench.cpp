// Per-file cost of wizard's loop against xargs -n1 running the same trivial program
// over the same 1,000 names. The runner also rewrites and restores the script for every
// file; the target is at most 1.5 times xargs's per-file cost (the "ratio" counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"

namespace {

constexpr int kNames = 1000;
constexpr const char* kTrivial = "/bin/true";

// Runs `c`; wall seconds.
double timed_run(const qtest::Command& c, int& status) {
  auto start = std::chrono::steady_clock::now();
  status = qtest::run_program(c).status;
  auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(end - start).count();
}

void BM_WizardAgainstXargs(benchmark::State& state) {
  qtest::TempDrive d("wizard-bench");
  qtest::MachineFile machine;
  machine.drive_c = d.root;
  d.write_machine(machine);
  d.write("WORK/ZEDI.INI", "[CONTROLLER]\r\nRUN TRUE.EXE LOGIN.SCR\r\n"
                           "FILE LOGIN.SCR\r\nRESP NAMES.TXT\r\nEXCH myletter\r\n");
  d.write("WORK/LOGIN.SCR", "  connect\r\n  send myletter\r\n  hang up\r\n");
  std::string names, plain;
  for (int i = 0; i < kNames; ++i) {
    names += "FILE" + std::to_string(i) + ".TXT\r\n";
    plain += "FILE" + std::to_string(i) + ".TXT\n";
  }
  d.write("WORK/NAMES.TXT", names);
  std::filesystem::create_symlink(kTrivial, d.host("WORK/TRUE.EXE"));

  qtest::Command wizard, xargs;
  wizard.program = qtest::built_program("wizard");
  wizard.cwd = d.host("WORK");
  wizard.env = {{"QUENDAL_MACHINE", d.machine_file()}, {"QUENDAL_KEYS", ""}, {"QUENDAL_SCREEN_LOG", ""}};
  xargs = wizard;
  xargs.program = "/usr/bin/xargs";
  xargs.args = {"-n1", kTrivial};
  xargs.input = plain;

  double wizard_s = 0, xargs_s = 0;
  int wizard_status = 0, xargs_status = 0;
  for (auto _ : state) {
    wizard_s += timed_run(wizard, wizard_status);
    xargs_s += timed_run(xargs, xargs_status);
  }
  if (wizard_status != 0 || xargs_status != 0)
    state.SkipWithError("a run failed");
  const double runs = static_cast<double>(state.iterations()) * kNames;
  state.counters["wizard_us_per_file"] = wizard_s / runs * 1e6;
  state.counters["xargs_us_per_file"] = xargs_s / runs * 1e6;
  state.counters["ratio"] = wizard_s / xargs_s;
}
BENCHMARK(BM_WizardAgainstXargs)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
