// A headless application for the toolkit's tests: a test host fed from a queue, the
// message system over it, and phases that run each time the toolkit waits for input
// with nothing queued (where a test looks at the screen and queues the next keys).
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/toolkit.h"

namespace tk::testing {

struct Command {
  Window wnd;
  uint16_t id;
};

class ToolkitTest : public ::testing::Test {
 protected:
  TestHost host{80, 25};
  std::deque<std::function<void()>> phases;
  std::vector<Command> commands;  // commands the application procedure saw

  void SetUp() override {
    ASSERT_TRUE(init_message_system(host));
    host.on_idle = [this] {
      // Phases that queue nothing run one after the other.
      while (host.events.empty() && !phases.empty()) {
        auto next = std::move(phases.front());
        phases.pop_front();
        next();
      }
    };
  }
  void TearDown() override {
    EXPECT_TRUE(phases.empty()) << "a phase never ran: the toolkit stopped waiting for input early";
    end_message_system();
  }

  // Runs the message loop until the queue and the phases are used up.
  void run() {
    while (dispatch_message()) {
    }
  }
  // Handles everything queued so far, without waiting for more.
  void settle() {
    dispatch_pending();
  }

  // The fixture as a window's user data, which app_proc and a test's own procedures
  // find with fixture_of.
  void* as_user_data() { return static_cast<ToolkitTest*>(this); }
  template <class T = ToolkitTest>
  static T* fixture_of(Window w) {
    return static_cast<T*>(user_data_as<ToolkitTest>(w));
  }
  // For an application window made with as_user_data().
  static int16_t app_proc(Window w, Msg msg, Param p1, Param p2) {
    if (msg == Msg::Command) fixture_of(w)->commands.push_back(Command{w, uint16_t(p1)});
    return default_proc(w, msg, p1, p2);
  }

  std::string row(int r) const { return host.row_text(r); }
  // The text of `width` cells at a place.
  std::string cells(int col, int r, int width) const { return row(r).substr(size_t(col), size_t(width)); }
  uint8_t attr(int col, int r) const { return host.attr_at(col, r); }
  // Row of the screen where `text` appears first, -1 if nowhere.
  int find_row(const std::string& text) const {
    for (int r = 0; r < const_cast<TestHost&>(host).screen().rows(); ++r)
      if (row(r).find(text) != std::string::npos) return r;
    return -1;
  }
  int find_col(const std::string& text) const {
    int r = find_row(text);
    return r < 0 ? -1 : int(row(r).find(text));
  }
  bool screen_has(const std::string& text) const { return find_row(text) >= 0; }
};

}  // namespace tk::testing

namespace tk::testing {
// The screen as text, CP437 line drawing shown as ASCII, for failure messages.
inline std::string dump(TestHost& host) {
  std::string out;
  for (int r = 0; r < host.screen().rows(); ++r) {
    for (char c : host.row_text(r)) {
      unsigned char u = static_cast<unsigned char>(c);
      out += u >= 0x20 && u < 0x7F ? c : (u == 0xC4 || u == 0xCD) ? '-' : (u == 0xB3 || u == 0xBA) ? '|' : u == 0xB0 ? ':' : u < 0x20 ? '^' : '+';
    }
    out += '\n';
  }
  return out;
}
}  // namespace tk::testing
