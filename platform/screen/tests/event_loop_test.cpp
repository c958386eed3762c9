// The event loop: descriptors, signals through the self-pipe, time limits.
#include "platform/screen/event_loop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

namespace screen {
namespace {

// Gives each test a fresh pipe: fds_[0] is the end to watch, and a write to fds_[1] makes it
// ready.
class EventLoopTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  int fds_[2];
};

TEST_F(EventLoopTest, RunsTheHandlerOfAReadyDescriptorOnly) {
  std::string got;
  // Nothing is written to this second pipe, so a '!' in got would mean that the loop ran a handler
  // whose descriptor was not ready.
  int other[2];
  ASSERT_EQ(pipe(other), 0);
  int a = event_loop::watch(fds_[0], [&] {
    char c;
    if (read(fds_[0], &c, 1) == 1) got += c;
  });
  int b = event_loop::watch(other[0], [&] { got += '!'; });
  EXPECT_FALSE(event_loop::run_once(0)) << "nothing ready";
  ASSERT_EQ(write(fds_[1], "k", 1), 1);
  EXPECT_TRUE(event_loop::run_once(-1));
  EXPECT_EQ(got, "k");
  event_loop::unwatch(a);
  // The byte stays unread in the pipe, so the descriptor is ready and only the missing watch keeps
  // the handler from running.
  ASSERT_EQ(write(fds_[1], "j", 1), 1);
  EXPECT_FALSE(event_loop::run_once(0)) << "unwatched";
  EXPECT_EQ(got, "k");
  event_loop::unwatch(b);
  close(other[0]);
  close(other[1]);
}

TEST_F(EventLoopTest, ASignalRunsItsHandlerInTheLoopAndEndsTheWait) {
  int runs = 0;
  event_loop::on_signal(SIGUSR1, [&] { ++runs; });
  raise(SIGUSR1);
  // raise returns after the process's signal handler has run, so a count of 0 shows that the
  // callback is put off until run_once.
  EXPECT_EQ(runs, 0) << "not inside the signal handler";
  // A wait without limit ends: the signal came before it.
  EXPECT_TRUE(event_loop::run_once(-1));
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(event_loop::run_once(0));

  raise(SIGUSR1);
  EXPECT_TRUE(event_loop::take_arrived(SIGUSR1));
  EXPECT_FALSE(event_loop::run_once(0)) << "taken already";
  EXPECT_EQ(runs, 1);

  // A null handler gives the signal back its default action; the sigaction call below passes no
  // new action and so only reads it.
  event_loop::on_signal(SIGUSR1, nullptr);
  struct sigaction now {};
  sigaction(SIGUSR1, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(EventLoopTest, InputWaitingAsTheSourceSays) {
  EXPECT_FALSE(event_loop::input_waiting());
  bool waiting = true;
  event_loop::set_input_waiting([&] { return waiting; });
  EXPECT_TRUE(event_loop::input_waiting());
  waiting = false;
  EXPECT_FALSE(event_loop::input_waiting());
  // The source refers to the local variable waiting, so it must be removed before the test
  // returns.
  event_loop::set_input_waiting(nullptr);
  EXPECT_FALSE(event_loop::input_waiting());
}

}  // namespace
}  // namespace screen
