// The interrupt controllers and delivery, poked through the ports as a program would.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pc/interrupts.h"
#include "platform/pc/machine.h"
#include "platform/pc/ports.h"
#include "test_support.h"

namespace pc {
namespace {

using ports::in8;
using ports::out8;

class InterruptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::boot_headless();
    // Record every hardware vector taken; each handler ends its interrupt as a real one would.
    for (int irq = 0; irq < 16; ++irq) {
      uint8_t vector = uint8_t(irq < 8 ? 0x08 + irq : 0x70 + irq - 8);
      interrupts::set_vector(vector, Vector([this, irq](Registers&) {
                               taken.push_back(irq);
                               if (auto_eoi) eoi(irq);
                             }));
    }
  }
  void TearDown() override { reset(); }
  // Back to the BIOS's vectors (SetUp replaced the hardware ones).
  static void SetUpDefaults() {
    reset();
    test::boot_headless();
  }

  static void eoi(int irq) {
    if (irq >= 8) out8(0xA0, 0x20);
    out8(0x20, 0x20);
  }
  static void pulse(int irq) {
    interrupts::set_irq_line(irq, true);
    interrupts::set_irq_line(irq, false);
  }
  static uint8_t read_isr(uint16_t base) {
    out8(base, 0x0B);
    uint8_t v = in8(base);
    out8(base, 0x0A);
    return v;
  }
  static uint8_t read_irr(uint16_t base) {
    out8(base, 0x0A);
    return in8(base);
  }

  std::vector<int> taken;
  bool auto_eoi = true;
};

TEST_F(InterruptsTest, BiosLeavesControllersProgrammed) {
  EXPECT_EQ(in8(0x21), 0xF8);  // timer, keyboard and cascade unmasked
  EXPECT_EQ(in8(0xA1), 0xFF);
  EXPECT_EQ(in8(0x1234), 0xFF);  // nothing there
}

TEST_F(InterruptsTest, DeliveredOnlyAtWindowsWithInterruptsEnabled) {
  out8(0x21, 0xE8);  // unmask IRQ 4 too
  interrupts::set_irq_line(4, true);
  EXPECT_TRUE(taken.empty()) << "raising a line is no window";
  interrupts::window();
  EXPECT_EQ(taken, std::vector<int>{4});

  interrupts::set_irq_line(4, false);
  interrupts::disable();
  pulse(4);
  in8(0x21);  // a window, but IF is clear
  EXPECT_EQ(taken.size(), 1u);
  EXPECT_EQ(read_irr(0x20) & 0x10, 0x10) << "the request stays latched";
  interrupts::enable();
  interrupts::window();
  EXPECT_EQ(taken, (std::vector<int>{4, 4}));
}

TEST_F(InterruptsTest, HandlerRunsWithInterruptsDisabledAndNothingNests) {
  out8(0x21, 0xE0);  // IRQ 0-4 unmasked
  std::vector<bool> flag_in_handler;
  interrupts::set_vector(0x0C, Vector([&](Registers&) {
                           flag_in_handler.push_back(interrupts::enabled());
                           pulse(3);        // a higher-priority request while in the handler
                           in8(0x21);       // a window inside the handler
                           taken.push_back(4);
                           eoi(4);
                         }));
  pulse(4);
  interrupts::window();
  EXPECT_EQ(flag_in_handler, std::vector<bool>{false});
  EXPECT_EQ(taken, (std::vector<int>{4, 3})) << "IRQ 3 waits for the handler's IRET";
  EXPECT_TRUE(interrupts::enabled());
}

TEST_F(InterruptsTest, MaskHoldsRequestUntilUnmasked) {
  out8(0x21, 0xF8 | 0x10);  // IRQ 4 masked
  pulse(4);
  interrupts::window();
  EXPECT_TRUE(taken.empty());
  out8(0x21, 0xE8);  // the write itself is a window
  EXPECT_EQ(taken, std::vector<int>{4});
}

TEST_F(InterruptsTest, EdgeTriggeredAndOneRequestPerEdge) {
  out8(0x21, 0xE8);
  interrupts::set_irq_line(4, true);
  interrupts::window();
  interrupts::set_irq_line(4, true);  // still high: no new edge
  interrupts::window();
  EXPECT_EQ(taken, std::vector<int>{4});
  interrupts::set_irq_line(4, false);
  interrupts::set_irq_line(4, true);
  interrupts::window();
  EXPECT_EQ(taken, (std::vector<int>{4, 4}));
}

TEST_F(InterruptsTest, FixedPriorityAndEoi) {
  auto_eoi = false;
  out8(0x21, 0x00);
  interrupts::disable();
  pulse(5);
  pulse(3);
  pulse(7);
  EXPECT_EQ(read_irr(0x20) & 0xA8, 0xA8);
  interrupts::enable();
  interrupts::window();
  // Without EOI the first level taken blocks every lower one.
  EXPECT_EQ(taken, std::vector<int>{3});
  EXPECT_EQ(read_isr(0x20), 0x08);
  out8(0x20, 0x20);  // non-specific EOI: clears the highest in service
  EXPECT_EQ(taken, (std::vector<int>{3, 5}));
  EXPECT_EQ(read_isr(0x20), 0x20);
  // A higher level interrupts a lower one in service.
  pulse(1);
  interrupts::window();
  EXPECT_EQ(taken, (std::vector<int>{3, 5, 1}));
  EXPECT_EQ(read_isr(0x20), 0x22);
  out8(0x20, 0x65);  // specific EOI for level 5: level 1 stays in service
  EXPECT_EQ(read_isr(0x20), 0x02);
  EXPECT_EQ(taken.size(), 3u) << "7 still waits behind 1";
  out8(0x20, 0x20);
  EXPECT_EQ(taken, (std::vector<int>{3, 5, 1, 7}));
}

TEST_F(InterruptsTest, SlaveCascadesThroughMasterLineTwo) {
  auto_eoi = false;
  out8(0xA1, 0xFF & ~0x08);  // IRQ 11 unmasked on the slave
  pulse(11);
  interrupts::window();
  EXPECT_EQ(taken, std::vector<int>{11});
  EXPECT_EQ(read_isr(0xA0), 0x08);
  EXPECT_EQ(read_isr(0x20), 0x04);
  // Masked at the master, the slave's requests wait.
  out8(0x20, 0x20);
  out8(0xA0, 0x20);
  out8(0x21, 0xFC);
  pulse(11);
  interrupts::window();
  EXPECT_EQ(taken.size(), 1u);
  out8(0x21, 0xF8);
  EXPECT_EQ(taken, (std::vector<int>{11, 11}));
  EXPECT_EQ(read_irr(0xA0) & 0x08, 0);
}

TEST_F(InterruptsTest, BusIrq2ArrivesAsIrq9AndTheBiosSendsItToInt0A) {
  // The BIOS's own handlers: INT 71h ends the slave's interrupt and calls INT 0Ah.
  SetUpDefaults();
  std::vector<int> seen;
  interrupts::set_vector(0x0A, Vector([&](Registers&) {
                           seen.push_back(2);
                           out8(0x20, 0x20);
                         }));
  out8(0xA1, 0xFD);  // IRQ 9 unmasked
  pulse(2);
  interrupts::window();
  EXPECT_EQ(seen, std::vector<int>{2});
  EXPECT_EQ(read_isr(0xA0), 0);
  EXPECT_EQ(read_isr(0x20), 0);
}

TEST_F(InterruptsTest, ReinitialisingSetsNewVectorBase) {
  std::vector<int> seen;
  interrupts::set_vector(0x53, Vector([&](Registers&) {
                           seen.push_back(3);
                           out8(0x20, 0x20);
                         }));
  out8(0x20, 0x11);  // ICW1, ICW4 needed
  out8(0x21, 0x50);  // ICW2: vectors 50h-57h
  out8(0x21, 0x04);  // ICW3
  out8(0x21, 0x01);  // ICW4
  EXPECT_EQ(in8(0x21), 0x00) << "initialisation clears the mask";
  pulse(3);
  interrupts::window();
  EXPECT_EQ(seen, std::vector<int>{3});
  EXPECT_TRUE(taken.empty());
}

TEST_F(InterruptsTest, VectorsHookChainAndRecogniseTheirOwn) {
  std::vector<std::string> calls;
  Vector original = interrupts::get_vector(0x60);
  EXPECT_FALSE(original);
  interrupts::set_vector(0x60, Vector([&](Registers& r) {
                           calls.push_back("first");
                           r.ax = 1;
                         }));
  Vector first = interrupts::get_vector(0x60);
  Vector mine([&, first](Registers& r) {
    calls.push_back("mine");
    first(r);
  });
  interrupts::set_vector(0x60, mine);
  Registers r;
  interrupts::call(0x60, r);
  EXPECT_EQ(calls, (std::vector<std::string>{"mine", "first"}));
  EXPECT_EQ(r.ax, 1);
  EXPECT_TRUE(interrupts::get_vector(0x60) == mine);
  interrupts::set_vector(0x60, first);
  EXPECT_FALSE(interrupts::get_vector(0x60) == mine);
}

}  // namespace
}  // namespace pc
