/*
 * Checks timer ticks, one-shot timers and wall time on a headless machine. Waiting moves the clock
 * by an exact amount and runs what falls due on the way, so the tests compare exact counts and
 * times.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "test_support.h"

namespace pc {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { test::boot_headless(); }
  void TearDown() override { reset(); }
  static uint32_t ticks() {
    // The tick count is two 16-bit words, low word first.
    return uint32_t(bios::peek16(bios::kTimerTicks) | uint32_t(bios::peek16(bios::kTimerTicks + 2)) << 16);
  }
};

TEST_F(ClockTest, TimerTickFollowsVirtualTime) {
  int user_ticks = 0;
  interrupts::set_vector(0x1C, Vector([&](Registers&) { ++user_ticks; }));
  EXPECT_EQ(ticks(), 0u);
  clock::wait_ms(1000);
  // 1193182 / 65536 is about 18.207 ticks a second, and only whole ticks count.
  EXPECT_EQ(ticks(), 18u);  // 18.2 Hz
  EXPECT_EQ(user_ticks, 18);
  clock::wait_ms(3599 * 1000);
  // 65543 is 65536 + 7, so this also proves the carry into the high word.
  EXPECT_EQ(ticks(), 65543u);  // one hour: 3600 * 1193182 / 65536
  EXPECT_EQ(clock::now_ms(), 3600u * 1000);
}

// A run that ends inside a timer or an interrupt handler leaves the clock and the
// interrupt flag working for a service that takes the end and goes on.
TEST_F(ClockTest, ARunEndingInsideATimerOrAHandlerLeavesThemWorking) {
  clock::at(clock::now_us() + 10, [] { end_run(4); });
  EXPECT_THROW(clock::wait_us(20), RunEnded);
  interrupts::set_vector(0x1C, Vector([](Registers&) { end_run(5); }));
  // A tick comes about every 55 ms, so a wait of 100 ms is sure to reach the throwing handler.
  EXPECT_THROW(clock::wait_ms(100), RunEnded);
  EXPECT_TRUE(interrupts::enabled());
  int ran = 0;
  clock::at(clock::now_us() + 10, [&] { ++ran; });
  clock::wait_ms(200);
  EXPECT_EQ(ran, 1);
}

TEST_F(ClockTest, TicksWaitWhileInterruptsAreDisabledAndOnlyOneIsKept) {
  interrupts::disable();
  // About 18 ticks fall due here, but repeated requests on one line merge into a single latched
  // one.
  clock::wait_ms(1000);
  EXPECT_EQ(ticks(), 0u);
  interrupts::enable();
  interrupts::window();
  EXPECT_EQ(ticks(), 1u) << "the controller latches one request per line";
}

TEST_F(ClockTest, TimersRunInTimeOrderAtTheirOwnTime) {
  std::vector<std::pair<int, uint64_t>> fired;
  clock::at(300, [&] { fired.push_back({3, clock::now_us()}); });
  clock::at(100, [&] { fired.push_back({1, clock::now_us()}); });
  clock::TimerId cancelled = clock::at(150, [&] { fired.push_back({9, clock::now_us()}); });
  clock::at(200, [&] {
    fired.push_back({2, clock::now_us()});
    // A timer set from a callback at a time already reached runs after it returns.
    clock::at(200, [&] { fired.push_back({4, clock::now_us()}); });
  });
  clock::cancel(cancelled);
  // Stops short of the timer at 300. Each callback must see its own due time, not the end of the
  // wait at 250.
  clock::wait_us(250);
  EXPECT_EQ(fired, (std::vector<std::pair<int, uint64_t>>{{1, 100}, {2, 200}, {4, 200}}));
  // Ends exactly at 300, showing that a timer due at the last moment of a wait still runs.
  clock::wait_us(50);
  EXPECT_EQ(fired.back(), (std::pair<int, uint64_t>{3, 300}));
}

TEST_F(ClockTest, VirtualWallTimeStartsAtTheMillennium) {
  clock::DateTime t = clock::wall_time();
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths}),
            (std::vector<int>{2000, 1, 1, 0, 0, 0, 0}));
  // 90061 = 86400 + 3600 + 60 + 1. The cast is needed because the product in microseconds does not
  // fit in 32 bits.
  clock::wait_us(uint64_t(90061) * 1000000 + 500000);  // 1 day 1:01:01.5 later
  t = clock::wall_time();
  EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths}),
            (std::vector<int>{2000, 1, 2, 1, 1, 1, 50}));
}

// Works without the fixture, since the reset itself is under test: time and the data area must
// both return to zero.
TEST(ClockReset, ResetStartsAFreshMachine) {
  test::boot_headless();
  clock::wait_ms(500);
  bios::poke8(0x90, 0x55);
  reset();
  EXPECT_EQ(clock::now_us(), 0u);
  EXPECT_TRUE(clock::is_virtual());
  EXPECT_EQ(bios::peek8(0x90), 0);
  reset();
}

}  // namespace
}  // namespace pc
