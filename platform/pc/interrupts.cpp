#include "platform/pc/interrupts.h"

#include "platform/pc/machine_state.h"
#include "platform/pc/pic.h"
#include "platform/pc/ports.h"

namespace pc {

namespace {

// The controllers on the bus: master at 20h/21h, slave at A0h/A1h.
class PicPorts final : public PortDevice {
 public:
  explicit PicPorts(int index) : index_(index) {}
  uint8_t read(uint16_t offset) override {
    Machine& m = machine();
    uint8_t value = pic_read(m.pic[index_], offset);
    pic_update(m);
    return value;
  }
  void write(uint16_t offset, uint8_t value) override {
    Machine& m = machine();
    pic_write(m.pic[index_], offset, value);
    pic_update(m);
  }

 private:
  int index_;
};

void init_pic(Pic8259& s, uint8_t base, uint8_t mask) {
  pic_write(s, 0, PIC_ICW1 | PIC_ICW1_IC4);
  pic_write(s, 1, base);
  pic_write(s, 1, s.is_master ? 0x04 : 0x02);  // slave on master line 2
  pic_write(s, 1, 0x01);                        // 8086 mode
  pic_write(s, 1, mask);
}

}  // namespace

void pic_update(Machine& m) {
  // The slave's output drives master input 2.
  pic_set_irq(m.pic[0], 2, pic_get_irq(m.pic[1]) >= 0);
}

void install_pics(Machine& m) {
  m.pic[0].is_master = true;
  m.pic[1].is_master = false;
  // As the BIOS leaves them: vectors 08h and 70h, the timer, keyboard and cascade
  // lines unmasked on the master, everything masked on the slave.
  init_pic(m.pic[0], 0x08, 0xF8);
  init_pic(m.pic[1], 0x70, 0xFF);
  for (int i = 0; i < 2; ++i) {
    m.builtin_devices.push_back(std::make_unique<PicPorts>(i));
    claim_ports(i == 0 ? 0x20 : 0xA0, 2, m.builtin_devices.back().get());
  }
}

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
  if (m.clock.running_timers) return;
  while (m.interrupt_flag) {
    int irq = pic_get_irq(m.pic[0]);
    if (irq < 0) return;
    pic_intack(m.pic[0], irq);
    int vector;
    if (irq == 2) {
      int irq2 = pic_get_irq(m.pic[1]);
      if (irq2 >= 0) {
        pic_intack(m.pic[1], irq2);
      } else {
        irq2 = 7;  // spurious: the slave withdrew its request
      }
      vector = m.pic[1].irq_base + irq2;
    } else {
      vector = m.pic[0].irq_base + irq;
    }
    pic_update(m);
    // As after a real interrupt: IF clear in the handler, restored by its IRET (also
    // when the run ends inside it and a service goes on afterwards).
    m.interrupt_flag = false;
    struct Iret {
      ~Iret() { machine().interrupt_flag = true; }
    } iret;
    Registers regs;
    Vector handler = m.vectors[uint8_t(vector)];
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

void set_irq_line(int line, bool level) {
  if (line < 0 || line > 15) return;
  // On the AT bus the IRQ 2 pin is wired to the slave's input 1 (IRQ 9); master line 2
  // carries the cascade. The BIOS sends IRQ 9 on to INT 0Ah.
  if (line == 2) line = 9;
  Machine& m = machine();
  if (line < 8) {
    pic_set_irq(m.pic[0], line, level);
  } else {
    pic_set_irq(m.pic[1], line - 8, level);
  }
  pic_update(m);
}

}  // namespace interrupts
}  // namespace pc
