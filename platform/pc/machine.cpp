#include "platform/pc/machine.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/hosted.h"
#include "platform/pc/direct_ports.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/uart.h"
#include "platform/screen/screen_log.h"
#include "platform/screen/terminal.h"

namespace pc {

void finish_run(int status, std::string_view message);

namespace {

std::unique_ptr<Machine>& current() {
  static std::unique_ptr<Machine> m;
  return m;
}

// The devices on their ports: the interrupt controllers, the timer, the speaker behind
// it and the keyboard controller.
void install_devices(Machine& m) {
  claim_ports(0x20, 2, &m.pics.master_ports());
  claim_ports(0xA0, 2, &m.pics.slave_ports());
  m.pit.on_channel2_loaded = [&m] { m.speaker.channel2_loaded(); };
  claim_ports(0x40, 4, &m.pit);
  claim_ports(0x61, 1, &m.speaker);
  claim_ports(0x60, 1, &m.keyboard_controller.data_port());
  claim_ports(0x64, 1, &m.keyboard_controller.status_port());
}

// The machine's fixed parts, the same for every machine file.
void build(Machine& m) {
  install_devices(m);
  install_bios(m);
  install_popup_service(m);
  start_timer_tick();
}

void set_ticks_from_time_of_day(Machine& m) {
  std::time_t now = std::chrono::system_clock::to_time_t(m.clock.wall_start());
  std::tm tm{};
  localtime_r(&now, &tm);
  uint64_t seconds = uint64_t(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec);
  uint32_t ticks = uint32_t(seconds * 1193182 / 65536);
  bios::poke16(bios::kTimerTicks, uint16_t(ticks));
  bios::poke16(bios::kTimerTicks + 2, uint16_t(ticks >> 16));
}

[[noreturn]] void fail_boot(const std::string& message) {
  // Dropping the display gives the terminal back before the message is written, and
  // the run ends without a log of it.
  if (current()) current()->display = std::make_unique<screen::NullDisplay>();
  end_run(2, message);
}

}  // namespace

Machine& machine() {
  auto& m = current();
  if (!m) {
    m = std::make_unique<Machine>();
    m->config.clock = ClockKind::Virtual;
    m->config.display = DisplayKind::Headless;
    build(*m);
  }
  return *m;
}

MachineIo io_from_environment(const MachineConfig& config, ProgramKind kind) {
  MachineIo io;
  auto fail = [&io](const std::string& message) {
    io.input.reset();  // the terminal back before the message is written
    io.display.reset();
    fail_boot(message);
  };
  const bool in_tty = ::isatty(STDIN_FILENO), out_tty = ::isatty(STDOUT_FILENO);
  // The display first: set_rows asks it whether the rows fit.
  bool terminal = false;
  bool screen_program = kind != ProgramKind::Console;
  if (screen_program) {
    terminal = config.display == DisplayKind::Terminal ||
               (config.display == DisplayKind::Auto && out_tty);
  }
  // An interactive screen program without a terminal, a key script or a log says what
  // it needs itself (and takes no terminal for its screen when the keys cannot come).
  bool interactive = kind == ProgramKind::Screen && config.key_script.empty() && config.screen_log.empty();
  if (interactive && !in_tty) terminal = false;
  screen::TerminalInputOptions keys;
  keys.mouse = config.mouse && screen_program;
  keys.extended_keys = screen_program;
  const bool keys_from_terminal = config.key_script.empty() && in_tty;
  // An interactive program's keyboard in raw mode before the display enters, so that the
  // display can ask the terminal where its cursor is. A report leaves the keys alone
  // until it asks for one.
  if (terminal && keys_from_terminal && kind == ProgramKind::Screen)
    io.input = screen::make_terminal_source(keys, true);
  std::string terminal_error;
  if (terminal) {
    std::string error;
    screen::TerminalOptions options;
    options.keep_final_screen = kind == ProgramKind::Report;
    io.display = hosted::foreground_display(screen::make_terminal_display(options, error));
    io.display_is_terminal = bool(io.display);
    if (!io.display && config.display == DisplayKind::Terminal) fail("cannot use the terminal: " + error);
    while (!error.empty() && error.back() == '\n') error.pop_back();
    if (!io.display) terminal_error = error;
  }
  if (interactive && (!io.display_is_terminal || !in_tty)) {
    io.no_terminal = !terminal_error.empty() ? terminal_error
                     : !in_tty                ? "standard input is not a terminal"
                                              : "standard output is not a terminal";
  } else if (!terminal_error.empty()) {
    std::fprintf(stderr, "cannot use the terminal (%s); running headless\n", terminal_error.c_str());
  }
  // Console programs never take over the terminal: the log if any, else nothing.
  if (!io.display_is_terminal && kind == ProgramKind::Report && config.screen_log.empty() && !out_tty) {
    io.display = screen::make_report_display();
  } else if (!io.display_is_terminal && (screen_program || !config.screen_log.empty())) {
    std::string error;
    io.display = screen::make_headless_display(config.screen_log, config.log_attributes, error);
    if (!io.display) fail(error);
  }

  if (!config.key_script.empty()) {
    std::string error;
    std::vector<screen::ScriptStep> steps;
    if (!screen::read_key_script(config.key_script, steps, error)) fail(error);
    io.input = screen::make_script_source(std::move(steps));
  } else if (keys_from_terminal && !(!io.display_is_terminal && screen_program)) {
    if (!io.input) io.input = screen::make_terminal_source(keys);
  } else {
    // A screen shown nowhere (headless, however it came to be) has no keyboard: its
    // run ends at the first key request rather than wait on keys typed blind.
    io.input.reset();
  }
  return io;
}

void boot(const MachineConfig& config, ProgramKind kind) { boot(config, kind, io_from_environment(config, kind)); }

void boot(const MachineConfig& config, ProgramKind kind, MachineIo io) {
  reset();
  current() = std::make_unique<Machine>();
  Machine& m = *current();
  m.config = config;
  m.kind = kind;
  m.clock.set_virtual(config.clock == ClockKind::Virtual);
  if (io.display) m.display = std::move(io.display);
  m.display_is_headless = !io.display_is_terminal;
  m.no_terminal = io.no_terminal;
  if (io.input) m.keyboard.source = std::move(io.input);
  if (!io.screen_storage.empty()) m.screen.use_storage(io.screen_storage);

  // With the PC's own ports the COM table is the PC's own too, unless the file sets it.
  ComTable com = com_table_for(config);
  m.config.bios_com = com.bases;
  m.com_table_problem = com.problem;

  m.booted = true;
  build(m);
  if (!m.clock.is_virtual()) set_ticks_from_time_of_day(m);
  if (!config.screen_text.empty()) {
    std::string error;
    if (!screen::load_screen_contents(config.screen_text, config.screen_attrs, m.screen, error))
      fail_boot(error);
  }

  // With ports = direct this places the PC's own serial ports on the bus instead (the
  // controllers stay simulated: a user process must not mask the host's interrupts).
  install_serial_ports(m.config);
}

const MachineConfig& config() { return machine().config; }
screen::Display& display() { return *machine().display; }

const std::string& no_terminal() { return machine().no_terminal; }
const std::string& com_table_problem() { return machine().com_table_problem; }

bool display_is_terminal() { return !machine().display_is_headless; }

TerminalLease::TerminalLease() {
  Machine& m = machine();
  if (m.lease.depth++ > 0) return;
  // A console program's keyboard is on only while it waits for a key: it stays off.
  m.lease.input_was_active = m.keyboard.source->active();
  m.keyboard.source->suspend();
  m.display->suspend();
}

TerminalLease::~TerminalLease() {
  Machine& m = machine();
  if (--m.lease.depth > 0) return;
  // The keyboard's raw mode first, so that the display can ask where the cursor is.
  if (m.lease.input_was_active) m.keyboard.source->resume();
  m.display->resume(m.screen);
}

bool terminal_leased() { return machine().lease.depth > 0; }

void end_run(int status, std::string_view message) {
  // Only the low byte reaches the parent (as DOS keeps only AL): the log says the same.
  throw RunEnded{status & 0xFF, std::string(message)};
}

int run_machine(const std::function<void()>& body) {
  RunEnded end{0, {}};
  try {
    body();
  } catch (const RunEnded& e) {
    end = e;
  }
  finish_run(end.status, end.message);
  return end.status;
}

void finish_run(int status, std::string_view message) {
  Machine& m = machine();
  std::fflush(stdout);
  // The terminal input's modes are undone before the display leaves its screen.
  m.keyboard.source = screen::make_no_input();
  if (!m.ended) {
    m.ended = true;
    m.display->finish(m.screen, status);
  }
  m.display = std::make_unique<screen::NullDisplay>();
  // After the display is gone, so the message lands on the normal screen.
  if (!message.empty()) std::fprintf(stderr, "%.*s\n", int(message.size()), message.data());
  std::fflush(stdout);
}

void reset() {
  if (current()) remove_serial_ports();
  current().reset();
}

}  // namespace pc
