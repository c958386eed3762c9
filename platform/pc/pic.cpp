#include "platform/pc/pic.h"

namespace pc {

namespace {

// Priority (0 highest) of the highest-priority bit of `mask`, 8 when none.
int get_priority(const Pic8259& s, uint8_t mask) {
  if (mask == 0) return 8;
  int priority = 0;
  while ((mask & (1 << ((priority + s.priority_add) & 7))) == 0) ++priority;
  return priority;
}

}  // namespace

void pic_init_reset(Pic8259& s) {
  bool master = s.is_master;
  s = Pic8259{};
  s.is_master = master;
}

void pic_set_irq(Pic8259& s, int irq, bool level) {
  uint8_t mask = uint8_t(1 << irq);
  if (level) {
    if ((s.last_irr & mask) == 0) s.irr |= mask;
    s.last_irr |= mask;
  } else {
    s.last_irr &= uint8_t(~mask);
  }
}

int pic_get_irq(const Pic8259& s) {
  int priority = get_priority(s, uint8_t(s.irr & ~s.imr));
  if (priority == 8) return -1;
  // A request must beat every level in service; in special mask mode the masked
  // levels in service do not count. The fully nested master lets the slave's line
  // through while it is in service, so a higher slave level can interrupt a lower one.
  uint8_t mask = s.isr;
  if (s.special_mask) mask &= uint8_t(~s.imr);
  if (s.special_fully_nested && s.is_master) mask &= uint8_t(~(1 << 2));
  int current = get_priority(s, mask);
  if (priority < current) return (priority + s.priority_add) & 7;
  return -1;
}

void pic_intack(Pic8259& s, int irq) {
  if (s.auto_eoi) {
    if (s.rotate_on_auto_eoi) s.priority_add = uint8_t((irq + 1) & 7);
  } else {
    s.isr |= uint8_t(1 << irq);
  }
  s.irr &= uint8_t(~(1 << irq));
}

uint8_t pic_read(Pic8259& s, uint16_t offset) {
  if (s.poll) {
    // Poll command: the next read answers the highest request and acknowledges it.
    s.poll = false;
    int irq = pic_get_irq(s);
    if (irq < 0) return 0;
    pic_intack(s, irq);
    return uint8_t(0x80 | irq);
  }
  if ((offset & 1) == 0) return s.read_isr ? s.isr : s.irr;
  return s.imr;
}

void pic_write(Pic8259& s, uint16_t offset, uint8_t value) {
  if ((offset & 1) == 0) {
    if (value & PIC_ICW1) {
      pic_init_reset(s);
      s.init_state = 1;
      s.init4 = value & PIC_ICW1_IC4;
      s.single_mode = value & PIC_ICW1_SNGL;
      // Bit 3 (level triggered) is not modelled: the PC's controllers are edge triggered.
    } else if (value & PIC_OCW3) {
      if (value & 0x04) s.poll = true;
      if (value & 0x02) s.read_isr = value & 0x01;
      if (value & 0x40) s.special_mask = (value >> 5) & 1;
    } else {
      int cmd = value >> 5;
      switch (cmd) {
        case 0:  // rotate in automatic EOI mode: clear
        case 4:  // set
          s.rotate_on_auto_eoi = cmd >> 2;
          break;
        case 1:  // non-specific EOI
        case 5: {  // rotate on non-specific EOI
          int priority = get_priority(s, s.isr);
          if (priority != 8) {
            int irq = (priority + s.priority_add) & 7;
            s.isr &= uint8_t(~(1 << irq));
            if (cmd == 5) s.priority_add = uint8_t((irq + 1) & 7);
          }
          break;
        }
        case 3:  // specific EOI
          s.isr &= uint8_t(~(1 << (value & 7)));
          break;
        case 6:  // set priority
          s.priority_add = uint8_t((value + 1) & 7);
          break;
        case 7:  // rotate on specific EOI
          s.isr &= uint8_t(~(1 << (value & 7)));
          s.priority_add = uint8_t(((value & 7) + 1) & 7);
          break;
        default:  // 2: no operation
          break;
      }
    }
    return;
  }
  switch (s.init_state) {
    case 0:  // OCW1: the mask
      s.imr = value;
      break;
    case 1:  // ICW2: the vector base
      s.irq_base = value & 0xF8;
      s.init_state = s.single_mode ? (s.init4 ? 3 : 0) : 2;
      break;
    case 2:  // ICW3: cascade wiring, fixed on the PC
      s.init_state = s.init4 ? 3 : 0;
      break;
    case 3:  // ICW4
      s.special_fully_nested = (value >> 4) & 1;
      s.auto_eoi = (value >> 1) & 1;
      s.init_state = 0;
      break;
  }
}

}  // namespace pc

namespace pc {

namespace {

void init_pic(Pic8259& s, uint8_t base, uint8_t mask) {
  pic_write(s, 0, PIC_ICW1 | PIC_ICW1_IC4);
  pic_write(s, 1, base);
  pic_write(s, 1, s.is_master ? 0x04 : 0x02);  // slave on master line 2
  pic_write(s, 1, 0x01);                        // 8086 mode
  pic_write(s, 1, mask);
}

}  // namespace

CascadedPics::CascadedPics() {
  chips_[0].is_master = true;
  chips_[1].is_master = false;
  init_pic(chips_[0], 0x08, 0xF8);
  init_pic(chips_[1], 0x70, 0xFF);
}

void CascadedPics::cascade() { pic_set_irq(chips_[0], 2, pic_get_irq(chips_[1]) >= 0); }

void CascadedPics::set_irq(int line, bool level) {
  if (line < 0 || line > 15) return;
  if (line == 2) line = 9;
  if (line < 8)
    pic_set_irq(chips_[0], line, level);
  else
    pic_set_irq(chips_[1], line - 8, level);
  cascade();
}

std::optional<uint8_t> CascadedPics::acknowledge() {
  int irq = pic_get_irq(chips_[0]);
  if (irq < 0) return std::nullopt;
  pic_intack(chips_[0], irq);
  int vector;
  if (irq == 2) {
    int irq2 = pic_get_irq(chips_[1]);
    if (irq2 >= 0) {
      pic_intack(chips_[1], irq2);
    } else {
      irq2 = 7;  // spurious: the slave withdrew its request
    }
    vector = chips_[1].irq_base + irq2;
  } else {
    vector = chips_[0].irq_base + irq;
  }
  cascade();
  return uint8_t(vector);
}

uint8_t CascadedPics::Ports::read(uint16_t offset) {
  uint8_t value = pic_read(pics.chips_[index], offset);
  pics.cascade();
  return value;
}

void CascadedPics::Ports::write(uint16_t offset, uint8_t value) {
  pic_write(pics.chips_[index], offset, value);
  pics.cascade();
}

}  // namespace pc
