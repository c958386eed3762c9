#include "platform/pc/clock.h"

#include <ctime>
#include <thread>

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

uint64_t real_now_us() {
  auto elapsed = std::chrono::steady_clock::now() - machine().clock.real_start;
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

}  // namespace

void start_timer_tick() { schedule_tick(); }

std::optional<uint64_t> next_timer_us() {
  Machine& m = machine();
  if (m.clock.timers.empty()) return std::nullopt;
  return m.clock.timers.begin()->first.first;
}

bool run_next_due_timer() {
  Machine& m = machine();
  if (m.clock.running_timers || m.clock.timers.empty()) return false;
  if (m.clock.timers.begin()->first.first > clock::now_us()) return false;
  m.clock.running_timers = true;
  auto node = m.clock.timers.extract(m.clock.timers.begin());
  // Also when the run ends inside the timer and a service goes on afterwards.
  struct Done {
    ~Done() { machine().clock.running_timers = false; }
  } done;
  node.mapped()();
  return true;
}

namespace clock {

uint64_t now_us() {
  Machine& m = machine();
  return m.clock.is_virtual ? m.clock.virtual_now_us : real_now_us();
}

bool is_virtual() { return machine().clock.is_virtual; }

void wait_us(uint64_t us) {
  Machine& m = machine();
  uint64_t target = now_us() + us;
  // Step from timer to timer so each device sees its own moment, and interrupts
  // are taken between them.
  for (;;) {
    interrupts::window();
    std::optional<uint64_t> next = next_timer_us();
    uint64_t step_to = next && *next < target ? *next : target;
    if (m.clock.is_virtual) {
      if (m.clock.running_timers) {
        // A wait inside a timer callback only moves time; the timers run after it.
        m.clock.virtual_now_us = std::max(m.clock.virtual_now_us, target);
        return;
      }
      m.clock.virtual_now_us = std::max(m.clock.virtual_now_us, step_to);
    } else {
      uint64_t now = real_now_us();
      if (step_to > now) std::this_thread::sleep_for(std::chrono::microseconds(step_to - now));
    }
    if (step_to >= target && now_us() >= target) break;
  }
  interrupts::window();
}

DateTime wall_time() {
  Machine& m = machine();
  std::chrono::system_clock::time_point t;
  if (m.clock.is_virtual) {
    using namespace std::chrono;
    t = sys_days{year{2000} / January / 1} + microseconds(m.clock.virtual_now_us);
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

TimerId at(uint64_t when_us, std::function<void()> fn) {
  Machine& m = machine();
  // Ids are unique for the whole process, so a device left from a machine dropped
  // before can never cancel a timer of the new one.
  static TimerId next_id = 1;
  TimerId id = next_id++;
  m.clock.timers.emplace(std::make_pair(when_us, id), std::move(fn));
  return id;
}

void cancel(TimerId id) {
  Machine& m = machine();
  for (auto it = m.clock.timers.begin(); it != m.clock.timers.end(); ++it) {
    if (it->first.second == id) {
      m.clock.timers.erase(it);
      return;
    }
  }
}

}  // namespace clock
}  // namespace pc
