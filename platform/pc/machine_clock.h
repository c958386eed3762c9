// The machine's clock as a device owning its state: real or virtual time, the device
// timers in time order, and the timer ticks raised so far. The functions of clock.h
// answer from the active machine's clock; waiting, with its interrupt windows, and
// the tick's IRQ 0 are clock.cpp's.
#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "platform/pc/clock.h"

namespace pc {

class MachineClock {
 public:
  bool is_virtual() const { return is_virtual_; }
  void set_virtual(bool is_virtual) { is_virtual_ = is_virtual; }
  uint64_t now_us() const;
  // A virtual clock moves on to `us` (never back); a real one only sleeps until then.
  void advance_to(uint64_t us);
  // Real clock: the time of day when the machine was built.
  std::chrono::system_clock::time_point wall_start() const { return wall_start_; }

  clock::TimerId at(uint64_t when_us, std::function<void()> fn);
  void cancel(clock::TimerId id);
  std::optional<uint64_t> next_timer_us() const;
  // Runs the earliest timer if it is due; false when none is, or when a timer runs now
  // (timers never nest).
  bool run_next_due_timer();
  bool running_timers() const { return running_timers_; }

  uint64_t ticks_sent = 0;  // timer ticks (IRQ 0) raised so far

 private:
  bool is_virtual_ = true;
  uint64_t virtual_now_us_ = 0;
  std::chrono::steady_clock::time_point real_start_ = std::chrono::steady_clock::now();
  std::chrono::system_clock::time_point wall_start_ = std::chrono::system_clock::now();
  std::map<std::pair<uint64_t, clock::TimerId>, std::function<void()>> timers_;  // (when, id)
  bool running_timers_ = false;
};

}  // namespace pc
