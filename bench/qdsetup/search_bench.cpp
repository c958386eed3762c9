// The hardware search over four present UARTs on the real clock, against its own
// floor: the sum of the 1 ms waits it makes. Target: a ratio of at most 1.2.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/pc/machine.h"
#include "qdsetup/port_selection.h"
#include "qdsetup/setup_state.h"

namespace {

// Boot and the port list are set up once, outside the timing; each iteration repeats only the
// search. Time and floor are summed over all iterations, so the ratio compares totals.
void BM_SearchOverFourUarts(benchmark::State& state) {
  pc::MachineConfig config = pc::default_machine();
  config.clock = pc::ClockKind::Real;
  config.display = pc::DisplayKind::Headless;
  config.bios_com = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  config.uarts = {{0x3F8, pc::UartType::U16550A, 4, pc::PeerKind::Modem, false},
                  {0x2F8, pc::UartType::U16450, 3, pc::PeerKind::None, false},
                  {0x3E8, pc::UartType::U16550, 10, pc::PeerKind::None, false},
                  {0x2E8, pc::UartType::U8250, 5, pc::PeerKind::None, false}};
  pc::boot(config, pc::ProgramKind::Screen);
  qdsetup::reset_state();
  qdsetup::build_port_list();

  double elapsed_s = 0, floor_s = 0;
  for (auto _ : state) {
    // Cleared for each pass, or the floor would count earlier searches' waits again.
    qdsetup::state().search_waits = 0;
    auto start = std::chrono::steady_clock::now();
    qdsetup::search_hardware();
    elapsed_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Each wait is 1 ms, so 250 waits add 0.25 s to the floor.
    floor_s += double(qdsetup::state().search_waits) / 1000.0;
    if (qdsetup::state().port_list.count != 4) state.SkipWithError("the search missed a UART");
  }
  // With no waits counted the ratio is reported as 0 instead of dividing by zero.
  state.counters["ratio_to_floor"] = floor_s > 0 ? elapsed_s / floor_s : 0;
  state.counters["floor_ms"] = floor_s * 1000.0 / double(state.iterations());
  state.SetLabel("target: ratio_to_floor <= 1.2");
  pc::reset();
}
// Wall time is used because CPU time would leave out any sleeping during the waits.
BENCHMARK(BM_SearchOverFourUarts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
