#include "platform/pc/machine_clock.h"

#include <algorithm>
#include <thread>

namespace pc {

uint64_t MachineClock::now_us() const {
  if (is_virtual_) return virtual_now_us_;
  auto elapsed = std::chrono::steady_clock::now() - real_start_;
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

void MachineClock::advance_to(uint64_t us) {
  if (is_virtual_) {
    virtual_now_us_ = std::max(virtual_now_us_, us);
    return;
  }
  uint64_t now = now_us();
  if (us > now) std::this_thread::sleep_for(std::chrono::microseconds(us - now));
}

clock::TimerId MachineClock::at(uint64_t when_us, std::function<void()> fn) {
  // Ids are unique for the whole process, so a device left from a machine dropped
  // before can never cancel a timer of the new one.
  static clock::TimerId next_id = 1;
  clock::TimerId id = next_id++;
  timers_.emplace(std::make_pair(when_us, id), std::move(fn));
  return id;
}

void MachineClock::cancel(clock::TimerId id) {
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->first.second == id) {
      timers_.erase(it);
      return;
    }
  }
}

std::optional<uint64_t> MachineClock::next_timer_us() const {
  if (timers_.empty()) return std::nullopt;
  return timers_.begin()->first.first;
}

bool MachineClock::run_next_due_timer() {
  if (running_timers_ || timers_.empty()) return false;
  if (timers_.begin()->first.first > now_us()) return false;
  running_timers_ = true;
  auto node = timers_.extract(timers_.begin());
  // Also when the run ends inside the timer and a service goes on afterwards.
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_timers_};
  node.mapped()();
  return true;
}

}  // namespace pc
