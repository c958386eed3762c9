// The terminal input on a pseudo-terminal: the test stands in for the terminal,
// answering the keyboard-protocol query and typing keys at the other end.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "platform/screen/terminal.h"

namespace screen {
namespace {

class TerminalInputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    tcgetattr(slave_, &before_);
    before_.c_lflag &= tcflag_t(~ECHO);  // what the test types is not echoed back into sent()
    tcsetattr(slave_, TCSANOW, &before_);
    tcgetattr(slave_, &before_);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  // The terminal's answers and the user's keys, there before the input starts reading.
  void type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

  std::string sent() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(master_, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    return out;
  }

  std::unique_ptr<TerminalInput> open() {
    TerminalInputOptions options;
    options.in_fd = slave_;
    options.out_fd = slave_;
    auto input = make_terminal_input(options);
    EXPECT_NE(input, nullptr);
    return input;
  }

  bool modes_as_before() {
    termios now;
    tcgetattr(slave_, &now);
    return now.c_lflag == before_.c_lflag && now.c_iflag == before_.c_iflag &&
           now.c_oflag == before_.c_oflag && now.c_cflag == before_.c_cflag;
  }

  int master_ = -1, slave_ = -1;
  termios before_;
};

TEST_F(TerminalInputTest, KittyTerminalGetsTheProtocolAndItIsUndone) {
  type("\x1b[?0u\x1b[?62;22c");  // kitty flags, then the device attributes
  type("\x1b[57443u\x1b[57443;1:3ux");
  auto input = open();
  termios raw;
  tcgetattr(slave_, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(sent(), "") << "asked at the first wait, not before";

  // The replies are not keys; the bare Alt press and release and the x are.
  EXPECT_EQ(input->next(0), InputEvent(ModifierChange{kAlt, 0x38, false}));
  std::string on = sent();
  EXPECT_EQ(on.find("\x1b[?u\x1b[c"), 0u) << on;  // asked first
  EXPECT_NE(on.find("\x1b[>15u"), std::string::npos) << on;
  EXPECT_NE(on.find("\x1b[?1000h\x1b[?1002h\x1b[?1006h"), std::string::npos) << on;
  EXPECT_EQ(input->last_bytes(), "\x1b[57443u");
  EXPECT_EQ(input->next(0), InputEvent(ModifierChange{0, 0x38, true}));
  EXPECT_EQ(input->last_bytes(), "\x1b[57443;1:3u");
  EXPECT_EQ(input->next(0), InputEvent(KeyPress{0x2D, 'x', 0x2D, 0}));
  EXPECT_EQ(input->last_bytes(), "x");
  EXPECT_EQ(input->next(0), std::nullopt);

  input->suspend();
  EXPECT_TRUE(modes_as_before());
  std::string off = sent();
  EXPECT_NE(off.find("\x1b[<u"), std::string::npos) << off;
  EXPECT_NE(off.find("\x1b[?1006l"), std::string::npos) << off;
  input->resume();
  EXPECT_EQ(sent(), "") << "the modes wait for the display to enter";
  EXPECT_EQ(input->next(0), std::nullopt);
  EXPECT_NE(sent().find("\x1b[>15u"), std::string::npos);
  input.reset();
  EXPECT_TRUE(modes_as_before());
  EXPECT_NE(sent().find("\x1b[<u"), std::string::npos);
}

TEST_F(TerminalInputTest, OtherTerminalsGetModifyOtherKeys) {
  type("\x1b[?62;22c\x1b[27;5;46~");
  auto input = open();
  EXPECT_EQ(input->next(0), InputEvent(KeyPress{0, 0, 0x34, kCtrl}));  // Ctrl+'.'
  std::string on = sent();
  EXPECT_NE(on.find("\x1b[>4;2m"), std::string::npos) << on;
  EXPECT_EQ(on.find("\x1b[>15u"), std::string::npos) << on;
  EXPECT_EQ(input->last_bytes(), "\x1b[27;5;46~");
  input.reset();
  EXPECT_TRUE(modes_as_before());
  EXPECT_NE(sent().find("\x1b[>4m"), std::string::npos);
}

TEST_F(TerminalInputTest, AHungUpTerminalEndsTheInput) {
  type("\x1b[?62c");
  auto input = open();
  close(master_);
  master_ = -1;
  EXPECT_EQ(input->next(-1), std::nullopt);
  EXPECT_TRUE(input->closed());
}

// A stop (job control) gives the terminal its own modes back and continuing sets the
// keyboard's again, also for a console program's input, which has no display.
TEST_F(TerminalInputTest, AStopGivesTheModesBackAndContinuingSetsThemAgain) {
  auto raw = [&] {
    termios t;
    tcgetattr(slave_, &t);
    return (t.c_lflag & ICANON) == 0;
  };
  auto eventually = [](const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) usleep(10'000);
    return done();
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a job of its own, as a shell starts it, so the stop is not discarded
    TerminalInputOptions options;
    options.in_fd = options.out_fd = slave_;
    options.mouse = options.extended_keys = false;
    auto input = make_terminal_input(options);
    std::optional<InputEvent> key = input ? input->next(-1) : std::nullopt;
    _exit(key == InputEvent(KeyPress{0x2D, 'x', 0x2D, 0}) ? 0 : 3);
  }
  // Whatever fails below, the child does not outlive the test.
  struct Reap {
    pid_t pid;
    ~Reap() {
      if (pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reap{child};
  ASSERT_TRUE(eventually(raw));
  ASSERT_EQ(kill(child, SIGTSTP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(modes_as_before());
  ASSERT_EQ(kill(child, SIGCONT), 0);
  EXPECT_TRUE(eventually(raw));
  type("x");
  if (!raw()) return;  // cooked, it would wait for a whole line
  ASSERT_EQ(waitpid(child, &status, 0), child);
  reap.pid = 0;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST(TerminalInput, NoneWithoutATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TerminalInputOptions options;
  options.in_fd = fds[0];
  EXPECT_EQ(make_terminal_input(options), nullptr);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace screen
