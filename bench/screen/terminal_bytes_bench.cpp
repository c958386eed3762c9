// What the terminal display writes for a one-cell change and for a full-screen change,
// drawn into a pseudo-terminal whose other end counts the bytes. The counters are the
// figures to watch: a one-cell change must stay a few dozen bytes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/screen/terminal.h"

namespace {

struct Pty {
  int master = -1, slave = -1;
  Pty() {
    winsize ws{};
    ws.ws_col = 80, ws.ws_row = 25;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return;
    termios t;
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
  size_t drain() const {
    size_t total = 0;
    char buf[65536];
    ssize_t n;
    while ((n = read(master, buf, sizeof buf)) > 0) total += size_t(n);
    return total;
  }
};

std::unique_ptr<screen::Display> open_display(const Pty& pty, benchmark::State& state) {
  setenv("TERM", "xterm-256color", 0);
  setenv("LC_ALL", "C.UTF-8", 1);
  screen::TerminalOptions options;
  options.out_fd = pty.slave;
  std::string error;
  auto display = screen::make_terminal_display(options, error);
  if (!display) state.SkipWithError(error.c_str());
  return display;
}

void BM_OneCellChange(benchmark::State& state) {
  Pty pty;
  auto display = open_display(pty, state);
  if (!display) return;
  screen::TextScreen text;
  text.clear(0x17);
  display->present(text);
  pty.drain();
  size_t bytes = 0, frames = 0;
  int i = 0;
  for (auto _ : state) {
    ++i;
    text.put(10 + i % 60, 5 + i % 15, screen::Cell{uint8_t('A' + i % 26), 0x1F});
    display->present(text);
    bytes += pty.drain();
    ++frames;
  }
  state.counters["bytes_per_change"] = double(bytes) / double(frames);
}
BENCHMARK(BM_OneCellChange);

void BM_FullScreenChange(benchmark::State& state) {
  Pty pty;
  auto display = open_display(pty, state);
  if (!display) return;
  screen::TextScreen text;
  display->present(text);
  pty.drain();
  size_t bytes = 0, frames = 0;
  int i = 0;
  for (auto _ : state) {
    ++i;
    // Every cell new: box glyphs and text in two alternating colours per row.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        text.put(c, r, screen::Cell{uint8_t((c + r + i) % 2 ? 0xC4 : 'a' + (c + i) % 26),
                                    uint8_t(c < 40 ? 0x1F : 0x70)});
    display->present(text);
    bytes += pty.drain();
    ++frames;
  }
  state.counters["bytes_per_change"] = double(bytes) / double(frames);
}
BENCHMARK(BM_FullScreenChange);

}  // namespace
