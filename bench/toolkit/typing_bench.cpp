// Typing into a 10 MB document: the time from the key event to the finished screen
// update, the cells that changed, and the bytes the terminal display sends for it
// (rendered into a pseudo-terminal). And replacing every match of a word in it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/screen/terminal.h"
#include "platform/toolkit/toolkit.h"

namespace {

std::string ten_megabytes() {
  std::string text;
  text.reserve(10u << 20);
  int n = 0;
  while (text.size() < (10u << 20))
    text += "Line " + std::to_string(++n) + ": the quick brown fox jumps over the lazy dog.\n";
  return text;
}

// The same size as one line with no line break.
std::string one_long_line() { return std::string(10u << 20, 'a'); }

// A full-screen document window with the cursor in the middle of the text: at the end
// of a line (writing on) or inside it (the rest of the line moves right); or the text
// is one line and the cursor in the middle of it.
enum Place { kLineEnd, kMidLine, kLongLine };
struct Document {
  tk::TestHost host{80, 25};
  tk::Window doc = nullptr;
  explicit Document(int64_t place) {
    tk::init_message_system(host);
    doc = tk::create_window(tk::WindowClass::EditBox, "big", 0, 0, 25, 80, nullptr, nullptr, nullptr,
                            tk::kVisible | tk::kHasBorder | tk::kHasTitleBar | tk::kMultiLine |
                                tk::kVScrollBar);
    tk::set_focus(doc);
    static const std::string text = ten_megabytes(), line = one_long_line();
    tk::set_edit_text(doc, place == kLongLine ? line : text);
    tk::set_word_wrap(doc, false);
    if (place == kLongLine) tk::set_cursor_position(doc, 1, 5 << 20);
    else tk::set_cursor_position(doc, 100000, place == kMidLine ? 10 : 200);
    tk::dispatch_pending();
  }
  ~Document() { tk::end_message_system(); }
  // One key through the message loop: event, handling, repaint.
  void type(tk::KeyCode k) {
    host.key(k);
    tk::dispatch_message();
  }
};

int changed_cells(const screen::TextScreen& s) {
  int n = 0;
  for (int r = 0; r < s.rows(); ++r)
    if (!s.damage(r).empty()) n += s.damage(r).last - s.damage(r).first + 1;
  return n;
}

// Each round types one character (timed) and takes it back with BS (not timed), so
// every measured key meets the same document.
void BM_KeyToScreen10MB(benchmark::State& state) {
  Document d(state.range(0));
  int cells = 0;
  int64_t keys = 0;
  for (auto _ : state) {
    d.host.screen().clear_damage();
    d.type('x');
    state.PauseTiming();
    cells += changed_cells(d.host.screen());
    ++keys;
    d.type(tk::key::kBS);
    state.ResumeTiming();
  }
  state.counters["changed_cells_per_key"] = benchmark::Counter(double(cells) / double(keys));
  state.counters["document_bytes"] = double(tk::edit_text_length(d.doc));
}
BENCHMARK(BM_KeyToScreen10MB)->ArgName("place")->Arg(kLineEnd)->Arg(kMidLine)->Arg(kLongLine)->Unit(benchmark::kMicrosecond);

// Every "fox" (one a line, about 200 000) becomes "cat" and back, through the replace
// dialog with its "replace every match" box checked.
void BM_ReplaceAll10MB(benchmark::State& state) {
  Document d(kLineEnd);
  bool to_cat = true, first = true;
  for (auto _ : state) {
    state.PauseTiming();
    tk::set_cursor_position(d.doc, 1, 1);
    d.host.type(to_cat ? "fox" : "cat");
    d.host.key(tk::key::kTab);
    d.host.type(to_cat ? "cat" : "fox");
    if (first) d.host.key(tk::alt_key('E'));  // the box stays checked from then on
    first = false;
    d.host.key(tk::key::kEnter);
    state.ResumeTiming();
    tk::replace_text(d.doc);
    to_cat = !to_cat;
  }
  std::string text = tk::edit_text(d.doc);
  if (text.find(to_cat ? "cat" : "fox") != std::string::npos) state.SkipWithError("not every match was replaced");
  state.counters["document_bytes"] = double(text.size());
}
BENCHMARK(BM_ReplaceAll10MB)->Unit(benchmark::kMillisecond);

// The same keystroke, then the terminal display sends the damage into a pty.
void BM_KeyToTerminalBytes10MB(benchmark::State& state) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  if (!std::getenv("TERM")) ::setenv("TERM", "xterm-256color", 1);
  std::string error;
  screen::TerminalOptions options;
  options.out_fd = slave;
  std::unique_ptr<screen::Display> display = screen::make_terminal_display(options, error);
  if (!display) {
    state.SkipWithError(("no terminal display: " + error).c_str());
    ::close(master);
    ::close(slave);
    return;
  }
  Document d(state.range(0));
  char buf[65536];
  auto drain = [&] {
    size_t total = 0;
    for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) total += size_t(n);
    return total;
  };
  display->present(d.host.screen());
  drain();
  size_t bytes = 0;
  int64_t keys = 0;
  for (auto _ : state) {
    d.type('x');
    display->present(d.host.screen());
    state.PauseTiming();
    bytes += drain();
    ++keys;
    d.type(tk::key::kBS);
    display->present(d.host.screen());
    drain();
    state.ResumeTiming();
  }
  state.counters["terminal_bytes_per_key"] = benchmark::Counter(double(bytes) / double(keys));
  display->finish(d.host.screen(), 0);
  drain();
  ::close(master);
  ::close(slave);
}
BENCHMARK(BM_KeyToTerminalBytes10MB)->ArgName("place")->Arg(kLineEnd)->Arg(kMidLine)->Arg(kLongLine)->Unit(benchmark::kMicrosecond);

}  // namespace
