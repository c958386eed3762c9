// Time on the machine. Every wait of every program goes through here: on a virtual
// clock waits take no time, and devices advance with the clock's time either way.
#pragma once
#include <cstdint>
#include <functional>

namespace pc::clock {

// Microseconds since the machine was built.
uint64_t now_us();
inline uint64_t now_ms() { return now_us() / 1000; }
bool is_virtual();

// Waits are interrupt windows: timers fall due and hardware interrupts are delivered
// as the time passes.
void wait_us(uint64_t us);
inline void wait_ms(uint64_t ms) { wait_us(ms * 1000); }

// Wall-clock date and time as DOS reports it; a virtual clock starts at 00:00:00 on
// 1 January 2000.
struct DateTime {
  int year, month, day, hour, minute, second, hundredths;
};
DateTime wall_time();

// Device timers: `fn` runs once when the clock reaches `when_us`. Timers run in time
// order, from waits and interrupt windows, never from inside another timer's callback.
using TimerId = uint64_t;
TimerId at(uint64_t when_us, std::function<void()> fn);
void cancel(TimerId id);

}  // namespace pc::clock
