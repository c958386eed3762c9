// The interrupt vector table and the CPU's interrupt flag. Handlers are C++ callables
// that take the registers; a vector is a handle to one, so a program can keep the old
// vector, chain to it, and ask whether a vector still points to its own handler.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

namespace pc {

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0, ds = 0, es = 0;
  uint16_t flags = 0;  // bit 0 carry
  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  void set_ah(uint8_t v) { ax = uint16_t(v << 8 | (ax & 0xFF)); }
  void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  bool carry() const { return flags & 1; }
  void set_carry(bool on) { flags = uint16_t(on ? (flags | 1) : (flags & ~1)); }
};

using InterruptHandler = std::function<void(Registers&)>;

class Vector {
 public:
  Vector() = default;
  explicit Vector(InterruptHandler handler)
      : target_(std::make_shared<InterruptHandler>(std::move(handler))) {}
  void operator()(Registers& r) const {
    if (target_) (*target_)(r);
  }
  explicit operator bool() const { return bool(target_); }
  bool operator==(const Vector& other) const { return target_ == other.target_; }

 private:
  std::shared_ptr<InterruptHandler> target_;
};

namespace interrupts {

Vector get_vector(uint8_t number);
void set_vector(uint8_t number, Vector vector);

// INT n: calls the handler the vector points to (an interrupt window first).
void call(uint8_t number, Registers& regs);
void call(uint8_t number);

// CLI / STI / the interrupt flag. A hardware interrupt handler runs with interrupts
// disabled, as after a real interrupt.
void disable();
void enable();
bool enabled();

// Delivers pending hardware interrupts, as a CPU with interrupts enabled would take
// them; done at each port access, wait, and BIOS or DOS call.
void window();

// A device drives interrupt request line 0-15 of the controllers.
void set_irq_line(int line, bool level);

}  // namespace interrupts
}  // namespace pc
