// The one machine of a process: its devices (each owning its registers: the cascaded
// interrupt controllers, the timer, the speaker port, the keyboard controller, the
// serial ports), the state of its services (clock, keyboard, mouse, pop-up service,
// terminal lease) and what it was given at boot (display, input, the screen's
// storage), in one record so that reset() drops all of it at once. Only
// platform/pc's own files include this.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/zeroed.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_clock.h"
#include "platform/pc/machine_config.h"
#include "platform/pc/pic.h"
#include "platform/pc/pit.h"
#include "platform/pc/popup_service.h"
#include "platform/pc/ports.h"
#include "platform/pc/uart.h"
#include "platform/screen/display.h"
#include "platform/screen/input_event.h"
#include "platform/screen/input_source.h"
#include "platform/screen/key_script.h"
#include "platform/screen/terminal.h"
#include "platform/screen/text_screen.h"

namespace pc {

struct KeyboardState {
  std::unique_ptr<screen::InputSource> source = screen::make_no_input();
  // The event INT 09h is handling now: what the default handler stores, and the bytes
  // the terminal sent for it (empty when it came from elsewhere).
  std::optional<screen::InputEvent> current;
  std::string current_bytes;
  // Full records of the keys in the BIOS buffer, by buffer offset, so a key read back
  // keeps its make code and modifiers.
  std::map<uint16_t, screen::KeyPress> buffered;
  // What wait_input and poll_input hand out, in the order it came: the mouse, the bare
  // modifier changes, and a mark where each key went into the BIOS buffer. The key
  // itself stays there, for INT 16h and the programs that read the buffer; taking a
  // key from the buffer, whichever way, takes the first mark along.
  struct Arrival {
    bool key = false;
    screen::InputEvent event;  // when not a key's mark
  };
  std::deque<Arrival> arrivals;
  uint64_t keys_put = 0;  // keys the buffer took, for a host asking whether one got through
  uint8_t held = 0;  // modifiers held on their own (after the last ModifierChange)
  std::optional<uint64_t> idle_poll_since;  // polling with nothing left since then
};

struct MouseButtonCounts {
  uint16_t presses = 0, releases = 0;
  int press_col = 0, press_row = 0, release_col = 0, release_row = 0;
};

struct MouseState {
  int col = 0, row = 0;
  uint16_t buttons = 0;
  int cursor_level = -1;  // shown when 0 or more, as the driver counts it
  std::array<MouseButtonCounts, 2> counts{};
};

struct PopupState {
  std::vector<PopupRecord> placed;         // records handed over through ES:BX
  std::optional<PopupRecord> registration;
  bool active = false;
  bool end_after_popup = false;  // F202h came during the pop-up
};

// Who holds the terminal: the number of live leases, and whether the keyboard's
// terminal modes were on when the first was taken.
struct LeaseState {
  int depth = 0;
  bool input_was_active = false;
};

struct Machine {
  MachineConfig config = default_machine();
  ProgramKind kind = ProgramKind::Console;
  bool booted = false;
  bool ended = false;

  MachineClock clock;

  base::ZeroedArray<PortDevice*> bus{0x10000};  // mostly empty: only claimed ports are touched
  std::vector<std::unique_ptr<PortDevice>> placements;      // one per claim_ports

  std::array<Vector, 256> vectors;
  bool interrupt_flag = true;

  // The devices, each owning its registers; the machine's build wires them.
  CascadedPics pics;
  Pit pit;
  SpeakerPort speaker{pit, [this] { display->beep(); }};
  KeyboardController keyboard_controller;
  SerialPortsRecord serial_ports;
  std::array<uint8_t, 0x100> bda{};
  screen::TextScreen screen{80, 25};
  std::unique_ptr<screen::Display> display = std::make_unique<screen::NullDisplay>();
  std::string no_terminal;  // MachineIo::no_terminal
  std::string com_table_problem;  // why the BIOS COM table is not known; "" when it is
  bool display_is_headless = true;  // no terminal display: input that ends is a script's end

  KeyboardState keyboard;
  LeaseState lease;
  MouseState mouse;
  uint8_t console_attr = 0x07;
  PopupState popup;
};

// The machine; before boot() (and after reset()) the default machine on a virtual
// clock with a null display and no keyboard, so tests never wait in real time.
Machine& machine();

// Built-in parts, called by machine set-up.
void install_bios(Machine& m);
void start_timer_tick();
// Runs the earliest timer if it is due by the clock's time; false when none is.
bool run_next_due_timer();
// The next timer's time, if any.
std::optional<uint64_t> next_timer_us();

void install_popup_service(Machine& m);
// Whether this key is the registered pop-up's hot key (and no pop-up runs now).
bool popup_hot_key(const screen::KeyPress& key);
void run_popup();

// Keyboard side of the machine: an input event passes through INT 09h; `bytes` are
// what the terminal sent for it.
void deliver_input(const screen::InputEvent& event, std::string_view bytes = {});

}  // namespace pc
