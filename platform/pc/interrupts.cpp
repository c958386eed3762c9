#include "platform/pc/interrupts.h"

#include "platform/pc/machine_state.h"
#include "platform/pc/pic.h"
#include "platform/pc/ports.h"

namespace pc {

namespace interrupts {

Vector get_vector(uint8_t number) { return machine().vectors[number]; }

void set_vector(uint8_t number, Vector vector) { machine().vectors[number] = std::move(vector); }

void call(uint8_t number, Registers& regs) {
  window();
  // Copy first: the handler may replace its own vector while it runs.
  Vector handler = machine().vectors[number];
  handler(regs);
}

void call(uint8_t number) {
  Registers regs;
  call(number, regs);
}

void disable() { machine().interrupt_flag = false; }
void enable() { machine().interrupt_flag = true; }
bool enabled() { return machine().interrupt_flag; }

namespace {

// Takes the interrupts the controllers have pending, while the interrupt flag allows.
void deliver_pending() {
  Machine& m = machine();
  // A device's timer is hardware, not the CPU: a port access inside it takes nothing.
  if (m.clock.running_timers()) return;
  while (m.interrupt_flag) {
    std::optional<uint8_t> vector = m.pics.acknowledge();
    if (!vector) return;
    // As after a real interrupt: IF clear in the handler, restored by its IRET (also
    // when the run ends inside it and a service goes on afterwards).
    m.interrupt_flag = false;
    struct Iret {
      ~Iret() { machine().interrupt_flag = true; }
    } iret;
    Registers regs;
    Vector handler = m.vectors[*vector];
    handler(regs);
  }
}

}  // namespace

// Timers that fell due run one at a time with their interrupts taken in between, so a
// real clock that fell behind (long work without a window) still counts every tick.
void window() {
  do deliver_pending();
  while (run_next_due_timer());
}

void set_irq_line(int line, bool level) { machine().pics.set_irq(line, level); }

}  // namespace interrupts
}  // namespace pc
