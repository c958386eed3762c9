// Running out of memory in the middle of a message: the toolkit says so and goes on.
#include <new>

#include "platform/toolkit/tests/fixture.h"

namespace tk::testing {
namespace {

// Throws std::bad_alloc from a window procedure in the middle of a keystroke and checks that the
// loop shows a message and then handles further keys. The procedure records the other keys in
// typed, reached through the window's user data.
class OutOfMemoryTest : public ToolkitTest {
 protected:
  std::string typed;
  static int16_t proc(Window w, Msg msg, Param p1, Param p2) {
    if (msg == Msg::Keyboard) {
      KeyCode key = KeyCode(p1);
      // Thrown before the append, so x never reaches typed.
      if (key == KeyCode('x')) throw std::bad_alloc();
      fixture_of<OutOfMemoryTest>(w)->typed += char(key & 0xFF);
      return 1;
    }
    return default_proc(w, msg, p1, p2);
  }
};

TEST_F(OutOfMemoryTest, TheStepIsAbandonedWithAMessageAndTheLoopGoesOn) {
  Window app = create_window(WindowClass::Application, "A", 0, 0, 25, 80, nullptr, nullptr, proc,
                             kHasBorder, as_user_data());
  send_message(app, Msg::Show);
  set_focus(app);
  host.key('a');
  host.key('x');
  phases.push_back([&] {
    EXPECT_TRUE(screen_has("Out of memory")) << dump(host);
    host.key(key::kEnter);
    // Pushed from inside the phase, to look once Enter has closed the message.
    phases.push_back([&] {
      EXPECT_FALSE(screen_has("Out of memory"));
      host.key('b');
    });
  });
  run();
  EXPECT_EQ(typed, "ab");
}

}  // namespace
}  // namespace tk::testing
