// The keyboard: input events from the key script or the terminal pass through INT 09h
// (port 60h holding the make code, the shift flags set first); the default handler
// puts the keys in the BIOS buffer, from which the keyboard services take them.
#include <algorithm>

#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/ports.h"

namespace pc {

void mouse_event(const screen::MouseEvent& event);  // mouse.cpp

namespace {

inline constexpr uint64_t kIdlePollLimitUs = 5'000'000;  // polling with no key left ends the run
inline constexpr uint64_t kPollStepUs = 1000;            // virtual time per empty poll

uint16_t buffer_start() { return bios::peek16(0x80); }
uint16_t buffer_end() { return bios::peek16(0x82); }
uint16_t buffer_next(uint16_t at) {
  at = uint16_t(at + 2);
  return at >= buffer_end() ? buffer_start() : at;
}

bool buffer_empty() { return bios::peek16(bios::kKeyBufferHead) == bios::peek16(bios::kKeyBufferTail); }

// An arrival is a buffered key's mark or an event for wait_input.
bool is_key_mark(const KeyboardState::Arrival& a) { return a.key; }
bool is_event(const KeyboardState::Arrival& a) { return !a.key; }

// Puts a key at the tail; false when the buffer is full (the key is lost, as on a PC).
bool buffer_put(const screen::KeyPress& key) {
  KeyboardState& k = machine().keyboard;
  uint16_t tail = bios::peek16(bios::kKeyBufferTail);
  uint16_t next = buffer_next(tail);
  if (next == bios::peek16(bios::kKeyBufferHead)) return false;
  // An empty buffer has no keys to mark: marks left are of keys a program flushed by
  // moving the head itself.
  if (buffer_empty()) std::erase_if(k.arrivals, is_key_mark);
  bios::poke16(tail, key.code());
  k.buffered[tail] = key;
  bios::poke16(bios::kKeyBufferTail, next);
  k.arrivals.push_back(KeyboardState::Arrival{true, {}});
  ++k.keys_put;
  return true;
}

std::optional<screen::KeyPress> buffer_get(bool consume) {
  if (buffer_empty()) return std::nullopt;
  KeyboardState& k = machine().keyboard;
  uint16_t head = bios::peek16(bios::kKeyBufferHead);
  uint16_t code = bios::peek16(head);
  screen::KeyPress key{uint8_t(code >> 8), uint8_t(code), 0, uint8_t(bios::shift_flags() & 0x0F)};
  auto it = k.buffered.find(head);
  // A program may have stuffed the buffer itself; only a matching record is ours.
  if (it != k.buffered.end() && it->second.code() == code) key = it->second;
  if (consume) {
    if (it != k.buffered.end()) k.buffered.erase(it);
    bios::poke16(bios::kKeyBufferHead, buffer_next(head));
    auto mark = std::find_if(k.arrivals.begin(), k.arrivals.end(), is_key_mark);
    if (mark != k.arrivals.end()) k.arrivals.erase(mark);
  }
  return key;
}

void set_shift_bits(uint8_t modifiers) {
  bios::poke8(bios::kShiftFlags, uint8_t((bios::peek8(bios::kShiftFlags) & 0xF0) | (modifiers & 0x0F)));
}

// Raises IRQ 1 and lets it in as the BIOS would while it waits for a key, with
// interrupts enabled; the caller's interrupt flag comes back afterwards.
void keyboard_interrupt(uint8_t port60) {
  Machine& m = machine();
  m.keyboard_controller.key_event(port60);
  interrupts::set_irq_line(1, true);
  interrupts::set_irq_line(1, false);
  bool was_enabled = interrupts::enabled();
  interrupts::enable();
  interrupts::window();
  if (!was_enabled) interrupts::disable();
}

bool has_input(bool keys_only) {
  if (!buffer_empty()) return true;
  const auto& arrivals = machine().keyboard.arrivals;
  return !keys_only && std::any_of(arrivals.begin(), arrivals.end(), is_event);
}

[[noreturn]] void input_ended() {
  Machine& m = machine();
  // A headless run without a script has a keyboard of no keys: its script ended too.
  screen::InputSource::Kind kind = m.keyboard.source->kind();
  bool script_like = kind == screen::InputSource::Kind::Script ||
                     (kind == screen::InputSource::Kind::None && m.display_is_headless);
  end_run(125, script_like ? "key script ended" : "input ended");
}

void take_item(const screen::SourceItem& item) {
  Machine& m = machine();
  switch (item.kind) {
    case screen::SourceItem::Kind::Snap: m.display->snap(m.screen); break;
    case screen::SourceItem::Kind::Input: deliver_input(item.event, item.bytes); break;
    case screen::SourceItem::Kind::Idle: break;  // only its wait mattered
  }
}

// Takes the source's next item if it is due by now (a source with due times).
bool take_due() {
  screen::InputSource& source = *machine().keyboard.source;
  std::optional<uint64_t> due = source.next_due_us();
  if (!due || *due > clock::now_us()) return false;
  std::optional<screen::SourceItem> item = source.take(clock::now_us(), 0);
  if (item) take_item(*item);
  return bool(item);
}

void wait_until(uint64_t when_us) {
  uint64_t now = clock::now_us();
  if (when_us > now) clock::wait_us(when_us - now);
}

// A console program writes lines to the terminal between its waits for a key: raw
// mode is on only while it waits, so its output keeps the terminal's line handling.
class ConsoleKeyWait {
 public:
  ConsoleKeyWait() {
    if (machine().kind == ProgramKind::Console) {
      source_ = machine().keyboard.source.get();
      source_->resume();
    }
  }
  ~ConsoleKeyWait() {
    if (source_) source_->suspend();
  }
  ConsoleKeyWait(const ConsoleKeyWait&) = delete;
  ConsoleKeyWait& operator=(const ConsoleKeyWait&) = delete;

 private:
  screen::InputSource* source_ = nullptr;
};

// Waits until an input is there (a key in the buffer, or for wait_input any event) or
// the deadline passes. `timed`: a wait with its own limit, which runs its time out
// when the input has ended instead of ending the run.
bool block_for_input(bool keys_only, std::optional<uint64_t> deadline_us, bool timed) {
  ConsoleKeyWait console_wait;
  Machine& m = machine();
  m.keyboard.idle_poll_since.reset();
  for (;;) {
    interrupts::window();
    if (has_input(keys_only)) return true;
    if (deadline_us && clock::now_us() >= *deadline_us) return false;
    m.display->input_wait(m.screen);
    screen::InputSource& source = *m.keyboard.source;
    if (source.ended()) {
      if (!timed || !deadline_us) input_ended();
      wait_until(*deadline_us);
      return has_input(keys_only);
    }
    if (std::optional<uint64_t> due = source.next_due_us()) {
      if (deadline_us && *deadline_us < *due) {
        wait_until(*deadline_us);
        return has_input(keys_only);
      }
      wait_until(*due);
      take_due();
      continue;
    }
    // Input that comes when it comes (the terminal): wait for it in the event loop no
    // longer than until the next timer, so the tick and the devices keep time while
    // nothing is typed.
    uint64_t now = clock::now_us();
    std::optional<uint64_t> until = deadline_us;
    if (auto next = next_timer_us(); next && (!until || *next < *until)) until = *next;
    int timeout_ms = -1;
    if (until) timeout_ms = *until > now ? int((*until - now + 999) / 1000) : 0;
    std::optional<screen::SourceItem> item = source.take(now, timeout_ms);
    if (item) {
      take_item(*item);
    } else if (clock::is_virtual() && until) {
      wait_until(*until);
    }
  }
}

// One poll: takes a step that is due (or a pending terminal event) and reports whether
// input is there. An empty poll lets 1 ms pass on a virtual clock.
bool poll_for_input(bool keys_only) {
  ConsoleKeyWait console_wait;
  Machine& m = machine();
  interrupts::window();
  KeyboardState& k = m.keyboard;
  screen::InputSource& source = *k.source;
  while (!has_input(keys_only) && take_due()) {
  }
  if (!has_input(keys_only) && !source.next_due_us() && !source.ended())
    if (auto item = source.take(clock::now_us(), 0)) take_item(*item);
  if (has_input(keys_only)) {
    k.idle_poll_since.reset();
    return true;
  }
  if (source.ended()) {
    uint64_t now = clock::now_us();
    if (!k.idle_poll_since) k.idle_poll_since = now;
    else if (now - *k.idle_poll_since >= kIdlePollLimitUs) input_ended();
  }
  if (clock::is_virtual()) clock::wait_us(kPollStepUs);
  return false;
}

// The next input for wait_input/poll_input, in the order it arrived.
std::optional<screen::InputEvent> take_input() {
  KeyboardState& k = machine().keyboard;
  while (!k.arrivals.empty()) {
    if (!k.arrivals.front().key) {
      screen::InputEvent event = k.arrivals.front().event;
      k.arrivals.pop_front();
      return event;
    }
    if (!buffer_empty()) break;  // the key at the head is this mark's
    k.arrivals.pop_front();      // a mark whose key the buffer no longer holds
  }
  if (auto key = buffer_get(true)) return screen::InputEvent(*key);
  return std::nullopt;
}

}  // namespace

void deliver_input(const screen::InputEvent& event, std::string_view bytes) {
  Machine& m = machine();
  KeyboardState& k = m.keyboard;
  k.current_bytes = bytes;
  auto arrive = [&k](const screen::InputEvent& e) {
    // A program that reads only keys never takes these: keep the latest few.
    if (std::count_if(k.arrivals.begin(), k.arrivals.end(), is_event) >= 64)
      k.arrivals.erase(std::find_if(k.arrivals.begin(), k.arrivals.end(), is_event));
    k.arrivals.push_back(KeyboardState::Arrival{false, e});
  };
  if (const auto* mouse = std::get_if<screen::MouseEvent>(&event)) {
    mouse_event(*mouse);
    arrive(event);
    return;
  }
  if (const auto* change = std::get_if<screen::ModifierChange>(&event)) {
    // The flags follow a modifier key at once, whatever the hooks do with it.
    k.held = change->held;
    set_shift_bits(change->held);
    k.current = event;
    keyboard_interrupt(uint8_t(change->make | (change->released ? 0x80 : 0)));
    k.current.reset();
    arrive(event);
    return;
  }
  const auto& key = std::get<screen::KeyPress>(event);
  set_shift_bits(key.modifiers);
  if (popup_hot_key(key)) {
    // The service takes its hot key before the hooks; the pop-up runs from this wait,
    // after the key was let go.
    set_shift_bits(k.held);
    run_popup();
    return;
  }
  k.current = event;
  keyboard_interrupt(key.make);
  k.current.reset();
  // The key came and went; the modifiers held on their own stay.
  set_shift_bits(k.held);
}

// INT 09h default handler: reads the make code, stores the key, ends the interrupt.
void keyboard_handler(Registers&) {
  Machine& m = machine();
  ports::in8(0x60);
  if (m.keyboard.current) {
    if (const auto* key = std::get_if<screen::KeyPress>(&*m.keyboard.current)) {
      if (key->code() != 0) buffer_put(*key);
    }
  }
  ports::out8(0x20, PIC_EOI);
}

// INT 16h.
void keyboard_services(Registers& r) {
  // Functions 00h and 01h are the old keyboard's: they drop the keys only the enhanced
  // keyboard has (F11, F12 and the combinations from scan code 85h on).
  auto old_keyboard_key = [](uint16_t code) { return (code >> 8) < 0x85; };
  switch (r.ah()) {
    case 0x00:
      do r.ax = bios::read_key();
      while (!old_keyboard_key(r.ax));
      break;
    case 0x10:
      r.ax = bios::read_key();
      break;
    case 0x01:
    case 0x11: {
      std::optional<uint16_t> key = bios::peek_key();
      while (r.ah() == 0x01 && key && !old_keyboard_key(*key)) {
        buffer_get(true);
        key = bios::peek_key();
      }
      if (key) {
        r.ax = *key;
        r.flags &= uint16_t(~0x40);
      } else {
        r.flags |= 0x40;  // ZF: no key
      }
      break;
    }
    case 0x02:
      r.set_al(bios::shift_flags());
      break;
    case 0x12:
      r.ax = bios::peek16(bios::kShiftFlags);
      break;
    case 0x05:
      r.set_al(buffer_put(screen::KeyPress{uint8_t(r.cx >> 8), uint8_t(r.cx), 0, 0}) ? 0 : 1);
      break;
    default:
      break;
  }
}

std::optional<screen::InputEvent> wait_input(std::optional<uint64_t> deadline_us) {
  interrupts::window();
  if (!block_for_input(false, deadline_us, false)) return std::nullopt;
  return take_input();
}

std::optional<screen::InputEvent> poll_input() {
  if (!poll_for_input(false)) return std::nullopt;
  return take_input();
}

void run_idle_prompt(int status) {
  Machine& m = machine();
  KeyboardState& k = m.keyboard;
  for (;;) {
    m.display->input_wait(m.screen);
    // The prompt reads what the hooks let through and does nothing with it.
    while (buffer_get(true)) {
    }
    k.arrivals.clear();
    if (k.source->ended()) end_run(status);
    // DOS polls the keyboard with INT 28h (idle) between polls, as its prompt does.
    Registers regs;
    regs.set_ah(0x28);
    interrupts::call(0x28, regs);
    if (!poll_for_input(true) && !clock::is_virtual()) clock::wait_us(kPollStepUs);
  }
}

bool keyboard_is_script() { return machine().keyboard.source->kind() == screen::InputSource::Kind::Script; }
bool keyboard_is_terminal() {
  return machine().keyboard.source->kind() == screen::InputSource::Kind::Terminal;
}

}  // namespace pc

namespace bios {

uint16_t read_key() {
  pc::interrupts::window();
  pc::block_for_input(true, std::nullopt, false);
  return pc::buffer_get(true)->code();
}

std::optional<uint16_t> peek_key() {
  if (!pc::poll_for_input(true)) return std::nullopt;
  return pc::buffer_get(false)->code();
}

uint8_t shift_flags() { return peek8(kShiftFlags); }

std::optional<uint16_t> wait_key(uint64_t limit_ms) {
  pc::interrupts::window();
  uint64_t deadline = pc::clock::now_us() + limit_ms * 1000;
  if (!pc::block_for_input(true, deadline, true)) return std::nullopt;
  return pc::buffer_get(true)->code();
}

}  // namespace bios
