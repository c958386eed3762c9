/*
 * Routes byte-wide port accesses to the device in the machine's bus table, then opens an interrupt
 * window. Claiming a range wraps the device in an adapter that turns port numbers into offsets.
 * The machine's placement list owns the adapters, while the bus holds plain pointers to them and
 * the device stays the caller's.
 */
#include "platform/pc/ports.h"

#include "platform/pc/interrupts.h"
#include "platform/pc/machine_state.h"

namespace ports {

// Each access is an interrupt window, taken after the access as a CPU takes an
// interrupt after the instruction.
uint8_t in8(uint16_t port) {
  pc::PortDevice* device = pc::machine().bus[port];
  uint8_t value = 0xFF;
  if (device) value = device->read(port);
  // The value is already saved, so a handler run here cannot change what this read returns.
  pc::interrupts::window();
  return value;
}

void out8(uint16_t port, uint8_t value) {
  pc::PortDevice* device = pc::machine().bus[port];
  if (device) device->write(port, value);
  pc::interrupts::window();
}

}  // namespace ports

namespace pc {

// Devices get the port number relative to their base: the base is remembered per port.
namespace {

class Placed final : public PortDevice {
 public:
  Placed(PortDevice* device, uint16_t base, uint16_t count) : device_(device), base_(base), count_(count) {}
  uint8_t read(uint16_t port) override { return device_->read(uint16_t(port - base_)); }
  void write(uint16_t port, uint8_t value) override {
    device_->write(uint16_t(port - base_), value);
  }
  PortDevice* device() const { return device_; }
  uint16_t base() const { return base_; }
  uint16_t count() const { return count_; }

 private:
  PortDevice* device_;
  uint16_t base_, count_;
};

}  // namespace

bool claim_ports(uint16_t base, uint16_t count, PortDevice* device) {
  Machine& m = machine();
  // The sum is taken in 32 bits: base FFFFh with count 1 gives 10000h and is still accepted.
  if (uint32_t(base) + count > 0x10000) return false;
  // The whole range is checked before any slot is filled, so a refused claim leaves the bus
  // unchanged.
  for (uint32_t p = base; p < uint32_t(base) + count; ++p)
    if (m.bus[p]) return false;
  auto placed = std::make_unique<Placed>(device, base, count);
  for (uint32_t p = base; p < uint32_t(base) + count; ++p) m.bus[p] = placed.get();
  m.placements.push_back(std::move(placed));
  return true;
}

void release_ports(PortDevice* device) {
  Machine& m = machine();
  for (auto it = m.placements.begin(); it != m.placements.end();) {
    auto* placed = static_cast<Placed*>(it->get());
    if (placed->device() != device) {
      ++it;
      continue;
    }
    // Slots are cleared before the adapter is erased, or the bus would keep dangling pointers. The
    // outer loop goes on, since one device may hold several ranges.
    for (uint32_t p = placed->base(); p < uint32_t(placed->base()) + placed->count(); ++p)
      if (m.bus[p] == placed) m.bus[p] = nullptr;
    it = m.placements.erase(it);
  }
}

}  // namespace pc
