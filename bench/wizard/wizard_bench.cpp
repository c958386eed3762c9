// Per-file cost of wizard's loop against xargs -n1 running the same trivial program
// over the same 1,000 names, alternately, seven runs each (medians). The runner also rewrites and
// restores the script for every file. Once on the default PC (drive C: is /) in a
// directory whose host path has lower-case names, as a user runs it, and once on a short
// upper-case drive of its own. Target: a ratio (wizard / xargs) of at most 1.2; the
// processor time of both, children included, is compared too.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/pty_session.h"
#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"

namespace {

// The test run takes a short list, once.
const bool kBrief = bench::brief();
const int kNames = kBrief ? 50 : 1000;
const int kRuns = kBrief ? 1 : 7;
constexpr const char* kTrivial = "/bin/true";

double cpu_seconds_of_children() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  auto s = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return s(r.ru_utime) + s(r.ru_stime);
}

// Runs `c`; wall seconds, and the processor time it and its children took.
double timed_run(const qtest::Command& c, int& status, double& cpu) {
  double cpu_before = cpu_seconds_of_children();
  auto start = std::chrono::steady_clock::now();
  status = qtest::run_program(c).status;
  auto end = std::chrono::steady_clock::now();
  cpu += cpu_seconds_of_children() - cpu_before;
  return std::chrono::duration<double>(end - start).count();
}

// The work directory's files: the script, the response file of kNames names, the program.
void lay_out(const std::string& work) {
  std::filesystem::create_directories(work);
  qtest::write_file(work + "/ZEDI.INI", "[CONTROLLER]\r\nRUN TRUE.EXE LOGIN.SCR\r\n"
                                        "FILE LOGIN.SCR\r\nRESP NAMES.TXT\r\nEXCH myletter\r\n");
  qtest::write_file(work + "/LOGIN.SCR", "  connect\r\n  send myletter\r\n  hang up\r\n");
  std::string names;
  for (int i = 0; i < kNames; ++i) names += "FILE" + std::to_string(i) + ".TXT\r\n";
  qtest::write_file(work + "/NAMES.TXT", names);
  std::filesystem::create_symlink(kTrivial, work + "/TRUE.EXE");
}

void compare(benchmark::State& state, qtest::Command wizard) {
  wizard.program = qtest::built_program("wizard");
  wizard.env["SHELL"] = "/bin/bash";  // as a user's login shell: the interpreter is found
  qtest::Command xargs = wizard;
  xargs.program = "/usr/bin/xargs";
  xargs.args = {"-n1", kTrivial};
  for (int i = 0; i < kNames; ++i) xargs.input += "FILE" + std::to_string(i) + ".TXT\n";

  // Medians of the runs, which alternate, so that a burst of load elsewhere on the
  // machine weighs on one run and not on the figure.
  std::vector<double> wizard_s, xargs_s, wizard_cpu, xargs_cpu;
  int wizard_status = 0, xargs_status = 0;
  for (auto _ : state) {
    double cpu = 0;
    wizard_s.push_back(timed_run(wizard, wizard_status, cpu));
    wizard_cpu.push_back(cpu);
    cpu = 0;
    xargs_s.push_back(timed_run(xargs, xargs_status, cpu));
    xargs_cpu.push_back(cpu);
  }
  if (wizard_status != 0 || xargs_status != 0) state.SkipWithError("a run failed");
  state.counters["wizard_us_per_file"] = bench::median(wizard_s) / kNames * 1e6;
  state.counters["xargs_us_per_file"] = bench::median(xargs_s) / kNames * 1e6;
  state.counters["ratio"] = bench::median(wizard_s) / bench::median(xargs_s);
  // Processor time, less disturbed than the wall time on a busy machine.
  state.counters["cpu_ratio"] = bench::median(wizard_cpu) / bench::median(xargs_cpu);
}

void BM_WizardOnTheDefaultPc(benchmark::State& state) {
  // Beside the build, not in /tmp: there the tests running meanwhile change the
  // directory all the time, which a user's own directories do not.
  const std::string top = std::string(QUENDAL_BIN) + "/../wizard-bench-" + std::to_string(getpid());
  const std::string work = top + "/projects/letters/work";
  lay_out(work);
  qtest::Command wizard;
  wizard.cwd = work;
  compare(state, wizard);
  std::filesystem::remove_all(top);
}
BENCHMARK(BM_WizardOnTheDefaultPc)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_WizardOnAnUpperCaseDrive(benchmark::State& state) {
  qtest::TempDrive d("wizard-bench");
  qtest::MachineFile machine;
  machine.drive_c = d.root;
  d.write_machine(machine);
  lay_out(d.host("WORK"));
  qtest::Command wizard;
  wizard.cwd = d.host("WORK");
  wizard.env = {{"QUENDAL_MACHINE", d.machine_file()}, {"QUENDAL_KEYS", ""}, {"QUENDAL_SCREEN_LOG", ""}};
  compare(state, wizard);
}
BENCHMARK(BM_WizardOnAnUpperCaseDrive)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

}  // namespace
