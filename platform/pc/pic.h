// The Intel 8259A programmable interrupt controller, as the PC has two of them: the
// chip alone (its registers, IRR/ISR/IMR and priority logic), then the pair as the PC
// wires them (CascadedPics, below).
//
// Edge triggered only, as the PC's ISA controllers run: a request is latched in IRR on
// the rising edge of its input. Like QEMU's i8259 the latched request survives the
// line dropping again before the acknowledge (a real 8259A would lose it and answer
// IR7 as a spurious interrupt).
#pragma once
#include <cstdint>
#include <optional>

#include "platform/pc/ports.h"

namespace pc {

inline constexpr uint8_t PIC_ICW1 = 0x10;       // command port: bit 4 starts initialisation
inline constexpr uint8_t PIC_ICW1_IC4 = 0x01;   // ICW4 follows
inline constexpr uint8_t PIC_ICW1_SNGL = 0x02;  // single controller, no ICW3
inline constexpr uint8_t PIC_OCW3 = 0x08;       // command port: bit 3 (with bit 4 clear) is OCW3
inline constexpr uint8_t PIC_OCW3_READ_IRR = 0x0A;
inline constexpr uint8_t PIC_OCW3_READ_ISR = 0x0B;
inline constexpr uint8_t PIC_EOI = 0x20;        // OCW2 non-specific end of interrupt
inline constexpr uint8_t PIC_SPECIFIC_EOI = 0x60;  // OCW2 specific EOI, ORed with the level

// The vector a PC's IRQ line raises, as the BIOS programs the controllers: 08h-0Fh for
// the master's lines 0-7, 70h-77h for the slave's 8-15.
constexpr uint8_t irq_vector(int line) { return uint8_t(line < 8 ? 0x08 + line : 0x70 + (line - 8)); }

struct Pic8259 {
  uint8_t last_irr = 0;   // input levels seen last (hidden state for edge detection)
  uint8_t irr = 0;        // interrupt request register
  uint8_t imr = 0;        // interrupt mask register
  uint8_t isr = 0;        // in-service register
  uint8_t priority_add = 0;  // the level with the highest priority (rotation)
  uint8_t irq_base = 0;   // ICW2: vector of level 0
  bool read_isr = false;  // OCW3: base port reads ISR instead of IRR
  bool poll = false;      // OCW3 poll command pending
  bool special_mask = false;
  int init_state = 0;     // 0 ready, 1-3 waiting for ICW2, ICW3, ICW4
  bool init4 = false;
  bool single_mode = false;
  bool auto_eoi = false;
  bool rotate_on_auto_eoi = false;
  bool special_fully_nested = false;
  bool is_master = false;
};

// Sets the chip to its state after ICW1 (masks, requests and service cleared).
void pic_init_reset(Pic8259& s);
// Input line `irq` (0-7) of the chip goes to `level`.
void pic_set_irq(Pic8259& s, int irq, bool level);
// The level the chip would interrupt with now (-1: none).
int pic_get_irq(const Pic8259& s);
// The CPU acknowledges level `irq`: ISR set (unless auto EOI), IRR cleared.
void pic_intack(Pic8259& s, int irq);
uint8_t pic_read(Pic8259& s, uint16_t offset);
void pic_write(Pic8259& s, uint16_t offset, uint8_t value);

}  // namespace pc

namespace pc {

// The PC's two controllers, cascaded: the master at 20h/21h, the slave at A0h/A1h with
// its output on master line 2, set up as the BIOS leaves them (vectors 08h and 70h;
// the timer, keyboard and cascade lines unmasked on the master, the slave all masked).
class CascadedPics {
 public:
  CascadedPics();
  // IRQ line 0-15 goes to `level`. On the AT bus the IRQ 2 pin is wired to the slave's
  // input 1 (IRQ 9); master line 2 carries the cascade.
  void set_irq(int line, bool level);
  // The CPU takes the interrupt the controllers present now: its vector, acknowledged
  // (a slave that withdrew its request gives its IR7, as a spurious interrupt).
  std::optional<uint8_t> acknowledge();
  PortDevice& master_ports() { return ports_[0]; }
  PortDevice& slave_ports() { return ports_[1]; }

 private:
  void cascade();  // the slave's output drives master input 2
  struct Ports final : PortDevice {
    Ports(CascadedPics& p, int i) : pics(p), index(i) {}
    uint8_t read(uint16_t offset) override;
    void write(uint16_t offset, uint8_t value) override;
    CascadedPics& pics;
    int index;
  };
  Pic8259 chips_[2];  // master, slave
  Ports ports_[2]{{*this, 0}, {*this, 1}};
};

}  // namespace pc
