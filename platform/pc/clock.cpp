#include "platform/pc/clock.h"

#include <ctime>

#include "platform/pc/interrupts.h"
#include "platform/pc/machine_state.h"

namespace pc {

namespace {

// The PIT's channel 0 divides 1193182 Hz by 65536: a tick every 54925.4 us. Tick n
// falls at n * 65536 / 1193182 s, computed from n so the ticks never drift.
constexpr uint64_t kPitHz = 1193182;
uint64_t tick_time_us(uint64_t n) { return n * 65536 * 1000000 / kPitHz; }

void schedule_tick() {
  Machine& m = machine();
  clock::at(tick_time_us(m.clock.ticks_sent + 1), [] {
    Machine& mm = machine();
    ++mm.clock.ticks_sent;
    // An edge on IRQ 0; delivered at the next interrupt window.
    interrupts::set_irq_line(0, true);
    interrupts::set_irq_line(0, false);
    schedule_tick();
  });
}

}  // namespace

void start_timer_tick() { schedule_tick(); }

std::optional<uint64_t> next_timer_us() { return machine().clock.next_timer_us(); }

bool run_next_due_timer() { return machine().clock.run_next_due_timer(); }

namespace clock {

uint64_t now_us() { return machine().clock.now_us(); }

bool is_virtual() { return machine().clock.is_virtual(); }

void wait_us(uint64_t us) {
  Machine& m = machine();
  uint64_t target = now_us() + us;
  // Step from timer to timer so each device sees its own moment, and interrupts
  // are taken between them.
  for (;;) {
    interrupts::window();
    std::optional<uint64_t> next = next_timer_us();
    uint64_t step_to = next && *next < target ? *next : target;
    if (m.clock.is_virtual() && m.clock.running_timers()) {
      // A wait inside a timer callback only moves time; the timers run after it.
      m.clock.advance_to(target);
      return;
    }
    m.clock.advance_to(step_to);
    if (step_to >= target && now_us() >= target) break;
  }
  interrupts::window();
}

DateTime wall_time() {
  Machine& m = machine();
  std::chrono::system_clock::time_point t;
  if (m.clock.is_virtual()) {
    using namespace std::chrono;
    t = sys_days{year{2000} / January / 1} + microseconds(m.clock.now_us());
    time_t secs = system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    auto frac = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                    tm.tm_min,         tm.tm_sec,     int(frac / 10)};
  }
  t = std::chrono::system_clock::now();
  time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  localtime_r(&secs, &tm);
  auto frac =
      std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() % 1000;
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                  tm.tm_min,         tm.tm_sec,     int(frac / 10)};
}

TimerId at(uint64_t when_us, std::function<void()> fn) { return machine().clock.at(when_us, std::move(fn)); }

void cancel(TimerId id) { machine().clock.cancel(id); }

}  // namespace clock
}  // namespace pc
