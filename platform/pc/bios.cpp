// The BIOS data area, the video services over the text screen, the default handlers
// of the timer and the hardware interrupts, and the INT 10h/16h entry points.
#include "platform/pc/bios.h"

#include "platform/pc/clock.h"
#include "platform/pc/hosted.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/ports.h"

namespace bios {

using pc::machine;

uint8_t peek8(uint16_t offset) { return offset < 0x100 ? machine().bda[offset] : 0; }
uint16_t peek16(uint16_t offset) { return uint16_t(peek8(offset) | peek8(uint16_t(offset + 1)) << 8); }
void poke8(uint16_t offset, uint8_t value) {
  if (offset < 0x100) machine().bda[offset] = value;
}
void poke16(uint16_t offset, uint16_t value) {
  poke8(offset, uint8_t(value));
  poke8(uint16_t(offset + 1), uint8_t(value >> 8));
}

namespace {

inline constexpr uint16_t kCursorPos = 0x50;     // page 0: column, row
inline constexpr uint16_t kCursorShape = 0x60;   // end line, start line
inline constexpr uint16_t kPageSize = 0x4C;
inline constexpr uint16_t kMidnight = 0x70;
inline constexpr uint16_t kCharHeight = 0x85;
inline constexpr uint16_t kVideoControl = 0x87;
inline constexpr uint8_t kNoClear = 0x80;
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

void sync_cursor() {
  screen::TextScreen& s = machine().screen;
  poke8(kCursorPos, uint8_t(s.cursor_col()));
  poke8(kCursorPos + 1, uint8_t(s.cursor_row()));
}

// The geometry bytes of the data area after a mode or row change.
void store_geometry() {
  screen::TextScreen& s = machine().screen;
  poke16(kColumns, uint16_t(s.cols()));
  poke8(kRowsMinusOne, uint8_t(s.rows() - 1));
  poke16(kPageSize, uint16_t(s.cols() * s.rows() * 2));
  int height = 16;
  if (adapter() == pc::AdapterKind::EGA) height = 14;
  if (adapter() == pc::AdapterKind::MDA || adapter() == pc::AdapterKind::CGA) height = 8;
  if (s.rows() > 25) height = 8;
  poke8(kCharHeight, uint8_t(height));
  sync_cursor();
}

int mode_columns(uint8_t mode) { return (mode == 0 || mode == 1) ? 40 : 80; }

void scroll(int top, int left, int bottom, int right, int lines, uint8_t attr, bool up) {
  screen::TextScreen& s = machine().screen;
  int height = bottom - top + 1;
  if (lines == 0 || lines >= height) {
    s.fill(left, top, right - left + 1, height, screen::Cell{' ', attr});
    return;
  }
  if (up) {
    for (int r = top; r <= bottom - lines; ++r)
      for (int c = left; c <= right; ++c) s.put(c, r, s.at(c, r + lines));
    s.fill(left, bottom - lines + 1, right - left + 1, lines, screen::Cell{' ', attr});
  } else {
    for (int r = bottom; r >= top + lines; --r)
      for (int c = left; c <= right; ++c) s.put(c, r, s.at(c, r - lines));
    s.fill(left, top, right - left + 1, lines, screen::Cell{' ', attr});
  }
}

// INT 08h: counts the ticks in 0040:006C (the midnight flag at 0040:0070), calls the
// user timer hook INT 1Ch, and ends the interrupt at the controller.
void timer_handler(pc::Registers&) {
  uint32_t ticks = uint32_t(peek16(kTimerTicks) | uint32_t(peek16(kTimerTicks + 2)) << 16);
  if (++ticks >= kTicksPerDay) {
    ticks = 0;
    poke8(kMidnight, 1);
  }
  poke16(kTimerTicks, uint16_t(ticks));
  poke16(kTimerTicks + 2, uint16_t(ticks >> 16));
  pc::interrupts::call(0x1C);
  ports::out8(0x20, pc::PIC_EOI);
}

void eoi_master(pc::Registers&) { ports::out8(0x20, pc::PIC_EOI); }
// IRQ 9 is the bus's IRQ 2: the slave's end of interrupt, then the IRQ 2 vector.
void irq9_redirect(pc::Registers& r) {
  ports::out8(0xA0, pc::PIC_EOI);
  pc::interrupts::call(0x0A, r);
}

void eoi_slave(pc::Registers&) {
  ports::out8(0xA0, pc::PIC_EOI);
  ports::out8(0x20, pc::PIC_EOI);
}

void video_handler(pc::Registers& r) {
  screen::TextScreen& s = machine().screen;
  switch (r.ah()) {
    case 0x00: set_video_mode(r.al()); break;
    case 0x01: {
      uint8_t start = uint8_t(r.cx >> 8), end = uint8_t(r.cx);
      set_cursor_shape(screen::CursorShape{uint8_t(start & 0x1F), uint8_t(end & 0x1F), (start & 0x20) == 0});
      break;
    }
    case 0x02: set_cursor(r.dx & 0xFF, r.dx >> 8); break;
    case 0x03: {
      screen::CursorShape shape = cursor_shape();
      r.dx = uint16_t(cursor_row() << 8 | cursor_col());
      r.cx = uint16_t((shape.start | (shape.visible ? 0 : 0x20)) << 8 | shape.end);
      break;
    }
    case 0x06:
    case 0x07:
      scroll(r.cx >> 8, r.cx & 0xFF, std::min(r.dx >> 8, s.rows() - 1), std::min(r.dx & 0xFF, s.cols() - 1),
             r.al(), uint8_t(r.bx >> 8), r.ah() == 0x06);
      break;
    case 0x08: {
      screen::Cell c = s.at(s.cursor_col(), s.cursor_row());
      r.ax = uint16_t(c.attr << 8 | c.ch);
      break;
    }
    case 0x09:
    case 0x0A: {
      int col = s.cursor_col(), row = s.cursor_row();
      for (int i = 0; i < r.cx; ++i) {
        int c = col + i, rr = row + c / s.cols();
        c %= s.cols();
        uint8_t attr = r.ah() == 0x09 ? uint8_t(r.bx) : s.at(c, rr).attr;
        s.put(c, rr, screen::Cell{r.al(), attr});
      }
      break;
    }
    case 0x0E: teletype(r.al()); break;
    case 0x0F:
      r.ax = uint16_t(columns() << 8 | video_mode());
      r.bx &= 0x00FF;  // page 0
      break;
    case 0x11:
      // Character generator: the 8x8 font gives 43 rows on EGA, 50 on VGA; 8x14 and
      // 8x16 give 25.
      if (r.al() == 0x12 || r.al() == 0x02) set_rows(adapter() == pc::AdapterKind::EGA ? 43 : 50);
      else if (r.al() == 0x11 || r.al() == 0x14 || r.al() == 0x01 || r.al() == 0x04) set_rows(25);
      else if (r.al() == 0x30) {
        r.cx = peek8(kCharHeight);
        r.dx = uint16_t(rows() - 1);
      }
      break;
    case 0x12:
      if ((r.bx & 0xFF) == 0x10) {  // EGA information: colour, 256 K
        if (adapter() == pc::AdapterKind::EGA || adapter() == pc::AdapterKind::VGA) r.bx = 0x0003;
      }
      break;
    case 0x1A:
      if (r.al() == 0x00 && adapter() == pc::AdapterKind::VGA) {  // display combination: VGA colour
        r.set_al(0x1A);
        r.bx = 0x0008;
      }
      break;
    default: break;
  }
}

}  // namespace

pc::AdapterKind adapter() { return machine().config.adapter; }

uint8_t video_mode() {
  pc::interrupts::window();
  return uint8_t(peek8(kVideoMode) | (peek8(kVideoControl) & kNoClear));
}

void set_video_mode(uint8_t mode) {
  pc::interrupts::window();
  pc::Machine& m = machine();
  uint8_t number = mode & 0x7F;
  poke8(kVideoMode, number);
  // Bit 7 asks to keep the video memory; it is remembered in 0040:0087 bit 7.
  poke8(kVideoControl, uint8_t((peek8(kVideoControl) & ~kNoClear) | (mode & kNoClear)));
  if (m.screen.cols() != mode_columns(number) || m.screen.rows() != 25)
    m.screen.resize(mode_columns(number), 25);
  else if (!(mode & kNoClear))
    m.screen.clear(0x07);
  m.screen.set_cursor(0, 0);
  m.screen.set_cursor_shape(number == 7 ? screen::CursorShape{11, 12, true} : screen::CursorShape{6, 7, true});
  store_geometry();
}

bool is_text_mode() {
  uint8_t mode = peek8(kVideoMode) & 0x7F;
  return mode <= 3 || mode == 7;
}

int columns() { return machine().screen.cols(); }
int rows() { return machine().screen.rows(); }

bool set_rows(int wanted) {
  pc::interrupts::window();
  pc::Machine& m = machine();
  if (wanted != 25 && wanted != 43 && wanted != 50) return false;
  if (!is_text_mode()) return false;
  if (wanted != 25 && adapter() != pc::AdapterKind::EGA && adapter() != pc::AdapterKind::VGA) return false;
  if (!m.display->fits(m.screen.cols(), wanted) || !pc::hosted::switch_rows(wanted)) return false;
  int col = m.screen.cursor_col(), row = m.screen.cursor_row();
  m.screen.resize(m.screen.cols(), wanted);
  m.screen.clear(0x07);
  m.screen.set_cursor(std::min(col, m.screen.cols() - 1), std::min(row, wanted - 1));
  store_geometry();
  return true;
}

screen::TextScreen& text_screen() { return machine().screen; }

void set_cursor(int col, int row) {
  machine().screen.set_cursor(col, row);
  sync_cursor();
}
int cursor_col() { return machine().screen.cursor_col(); }
int cursor_row() { return machine().screen.cursor_row(); }

void set_cursor_shape(screen::CursorShape shape) {
  machine().screen.set_cursor_shape(shape);
  poke8(kCursorShape, shape.end);
  poke8(kCursorShape + 1, uint8_t(shape.start | (shape.visible ? 0 : 0x20)));
}
screen::CursorShape cursor_shape() { return machine().screen.cursor_shape(); }

void teletype(uint8_t ch) {
  pc::interrupts::window();
  screen::TextScreen& s = machine().screen;
  int col = s.cursor_col(), row = s.cursor_row();
  switch (ch) {
    case '\r': col = 0; break;
    case '\n': ++row; break;
    case '\b':
      if (col > 0) --col;
      break;
    case 0x07: beep(); return;
    default:
      // Teletype keeps the attribute of the cell it writes.
      s.put(col, row, screen::Cell{ch, s.at(col, row).attr});
      if (++col >= s.cols()) {
        col = 0;
        ++row;
      }
  }
  if (row >= s.rows()) {
    // The new line takes the attribute under the cursor, as the BIOS scrolls.
    scroll(0, 0, s.rows() - 1, s.cols() - 1, 1, s.at(col, s.rows() - 1).attr, true);
    row = s.rows() - 1;
  }
  set_cursor(col, row);
}

void present() {
  pc::Machine& m = machine();
  m.display->present(m.screen);
}

void beep() {
  // From one timer tick to the next: channel 2 as a square wave at divisor 2E9Ch
  // (about 100 Hz), the speaker's gate and data on meanwhile.
  auto wait_for_tick = [] {
    uint16_t start = peek16(kTimerTicks);
    while (peek16(kTimerTicks) == start) pc::clock::wait_ms(1);
  };
  constexpr uint16_t kDivisor = 0x2E9C;
  constexpr uint8_t kSpeakerOn = pc::PORT61_TIMER2_GATE | pc::PORT61_SPEAKER_DATA;
  wait_for_tick();
  ports::out8(0x43, 0xB6);  // channel 2, low then high byte, square wave
  ports::out8(0x42, uint8_t(kDivisor & 0xFF));
  ports::out8(0x42, uint8_t(kDivisor >> 8));
  ports::out8(0x61, uint8_t(ports::in8(0x61) | kSpeakerOn));
  wait_for_tick();
  ports::out8(0x61, uint8_t(ports::in8(0x61) & ~kSpeakerOn));
}

}  // namespace bios

namespace pc {

void keyboard_handler(Registers& regs);  // keyboard.cpp
void keyboard_services(Registers& regs);
void mouse_services(Registers& regs);    // mouse.cpp

void install_bios(Machine& m) {
  const MachineConfig& c = m.config;
  m.bda.fill(0);
  for (int i = 0; i < 4; ++i) bios::poke16(uint16_t(bios::kComTable + 2 * i), c.bios_com[size_t(i)]);
  // The keyboard buffer: 16 words at 0040:001E, its bounds at 0040:0080/0082.
  bios::poke16(bios::kKeyBufferHead, 0x1E);
  bios::poke16(bios::kKeyBufferTail, 0x1E);
  bios::poke16(0x80, 0x1E);
  bios::poke16(0x82, 0x3E);
  // Equipment word: 80x25 colour or monochrome, a mouse port, serial ports counted.
  int serial = 0;
  for (uint16_t base : c.bios_com) serial += base != 0;
  bios::poke16(0x10, uint16_t((c.adapter == AdapterKind::MDA ? 0x30 : 0x20) | serial << 9));
  bios::poke16(0x13, 640);  // memory size in KB

  m.vectors.fill(Vector{});
  m.vectors[0x08] = Vector(bios::timer_handler);
  m.vectors[0x09] = Vector(keyboard_handler);
  m.vectors[0x1C] = Vector([](Registers&) {});
  m.vectors[0x10] = Vector(bios::video_handler);
  m.vectors[0x16] = Vector(keyboard_services);
  if (c.mouse) m.vectors[0x33] = Vector(mouse_services);
  for (int irq = 2; irq < 8; ++irq) m.vectors[size_t(0x08 + irq)] = Vector(bios::eoi_master);
  for (int irq = 0; irq < 8; ++irq) m.vectors[size_t(0x70 + irq)] = Vector(bios::eoi_slave);
  m.vectors[0x71] = Vector(bios::irq9_redirect);

  bios::set_video_mode(uint8_t(c.video_mode));
  if (c.rows != 25 && bios::is_text_mode()) bios::set_rows(c.rows);
}

}  // namespace pc
