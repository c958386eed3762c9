// ISA placement of the serial ports: each UART on its 8 ports and its IRQ line.
#include "platform/pc/uart.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/direct_ports.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/ports.h"

namespace pc {

namespace {

class MachineTime final : public UartTimeSource {
 public:
  uint64_t now_us() override { return clock::now_us(); }
  uint64_t at(uint64_t when_us, std::function<void()> fn) override {
    return clock::at(when_us, std::move(fn));
  }
  void cancel(uint64_t id) override { clock::cancel(id); }
};

class UartOnBus final : public PortDevice {
 public:
  explicit UartOnBus(Uart& uart) : uart_(uart) {}
  uint8_t read(uint16_t offset) override { return uart_.read(offset); }
  void write(uint16_t offset, uint8_t value) override { uart_.write(offset, value); }

 private:
  Uart& uart_;
};

struct SerialPort {
  uint16_t base = 0;
  int irq = 0;
  bool output = false;  // the UART's interrupt output as the bus sees it
  std::unique_ptr<Uart> uart;
  std::unique_ptr<PortDevice> device;  // what answers on the bus
};

}  // namespace

struct SerialPorts {
  MachineTime time;
  std::vector<std::unique_ptr<SerialPort>> ports;
};

void SerialPortsDeleter::operator()(SerialPorts* ports) const { delete ports; }

namespace {

SerialPorts& serial_ports() {
  SerialPortsRecord& record = machine().serial_ports;
  if (!record) record.reset(new SerialPorts);
  return *record;
}

// Several UARTs may share a line (COM1 and COM3 on IRQ 4): a disabled one's output is
// tri-stated by its OUT2 buffer, so the line is the OR of the enabled outputs.
void drive_line(int irq) {
  bool level = false;
  for (const auto& port : serial_ports().ports)
    if (port->irq == irq && port->output) level = true;
  interrupts::set_irq_line(irq, level);
}

void install_direct(const MachineConfig& config) {
  // The four standard COM bases are always reached: the diagnostics and the setup's
  // search probe them whatever the machine file lists.
  std::vector<uint16_t> bases{0x3F8, 0x2F8, 0x3E8, 0x2E8};
  for (const UartConfig& u : config.uarts) bases.push_back(u.base);
  for (uint16_t base : config.bios_com)
    if (base) bases.push_back(base);
  std::sort(bases.begin(), bases.end());
  bases.erase(std::unique(bases.begin(), bases.end()), bases.end());
  for (uint16_t base : bases) {
    std::string error;
    if (!open_direct_ports(base, 8, error)) {
      if (!config.source.empty()) error = config.source + ": " + error;
      end_run(1, error);
    }
    auto port = std::make_unique<SerialPort>();
    port->base = base;
    port->device = std::make_unique<DirectPorts>(base);
    claim_ports(base, 8, port->device.get());
    serial_ports().ports.push_back(std::move(port));
  }
}

}  // namespace

void remove_serial_ports() {
  SerialPorts& record = serial_ports();
  for (const auto& port : record.ports) release_ports(port->device.get());
  record.ports.clear();
}

void install_serial_ports(const MachineConfig& config) {
  remove_serial_ports();
  if (config.ports == PortsKind::Direct) {
    install_direct(config);
    return;
  }
  SerialPorts& record = serial_ports();
  for (const UartConfig& u : config.uarts) {
    auto port = std::make_unique<SerialPort>();
    SerialPort* p = port.get();
    p->base = u.base;
    p->irq = u.irq;
    UartOptions options{.type = u.type, .peer = u.peer, .rx_stuck = u.rx_stuck};
    p->uart = std::make_unique<Uart>(options, record.time, [p](bool level) {
      p->output = level;
      drive_line(p->irq);
    });
    p->device = std::make_unique<UartOnBus>(*p->uart);
    if (!claim_ports(u.base, 8, p->device.get())) {
      // Eight ports from this base reach into another device's.
      char text[96];
      std::snprintf(text, sizeof text, "the UART at %Xh overlaps ports %Xh-%Xh of another device",
                    unsigned(u.base), unsigned(u.base), unsigned(u.base + 7));
      end_run(2, (config.source.empty() ? std::string() : config.source + ": ") + text);
    }
    record.ports.push_back(std::move(port));
  }
}

Uart* find_uart(uint16_t base) {
  for (const auto& port : serial_ports().ports)
    if (port->base == base) return port->uart.get();
  return nullptr;
}

}  // namespace pc
