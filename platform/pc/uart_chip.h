// One 8250-family UART (8250, 16450, 16550, 16550A): the chip alone, its registers at
// offsets 0-7 from wherever the bus places it. The bus side (base port, IRQ line) is
// in uart.cpp; the chip only drives its interrupt output and asks a time source for
// the transmit timing, so it runs the same under a test's clock as under the machine's.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "platform/pc/machine_config.h"
#include "platform/pc/uart_regs.h"

namespace pc {

// The clock the chip times its transmitter on.
class UartTimeSource {
 public:
  virtual ~UartTimeSource() = default;
  virtual uint64_t now_us() = 0;
  // `fn` runs once when the clock reaches `when_us`; the id cancels it.
  virtual uint64_t at(uint64_t when_us, std::function<void()> fn) = 0;
  virtual void cancel(uint64_t id) = 0;
};

struct UartOptions {
  UartType type = UartType::U16550A;
  PeerKind peer = PeerKind::None;
  bool rx_stuck = false;
  // For tests of identification programs: force IIR bits 7:6 (a value 0-3) while the
  // FIFO is off or on, to stand in for clones that report odd FIFO status.
  std::optional<uint8_t> fifo_status_off = std::nullopt;
  std::optional<uint8_t> fifo_status_on = std::nullopt;
};

class Uart {
 public:
  // `irq_output` is called whenever the interrupt output may have changed, with its
  // level as the PC's bus sees it (OUT2 gating applied).
  Uart(const UartOptions& options, UartTimeSource& time, std::function<void(bool)> irq_output);
  ~Uart();
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  uint8_t read(uint16_t offset);
  void write(uint16_t offset, uint8_t value);
  void reset();

  // The far end of the line sends a byte (a modem, or a test).
  void receive(uint8_t byte);

  bool irq_output() const;
  // What the line carries, for tests and the loopback plug: the DTR and RTS outputs.
  bool dtr() const { return (mcr_ & UART_MCR_DTR) && !(mcr_ & UART_MCR_LOOP); }
  bool rts() const { return (mcr_ & UART_MCR_RTS) && !(mcr_ & UART_MCR_LOOP); }
  uint8_t mcr() const { return mcr_; }
  // Bytes that went out on the line (not those looped back inside the chip).
  const std::deque<uint8_t>& sent() const { return sent_; }
  // One character time: 10 bits at 115200/divisor baud.
  uint64_t char_time_us() const;
  const UartOptions& options() const { return options_; }
  UartOptions& options() { return options_; }

 private:
  bool has_fifo() const;
  bool fifo_on() const { return fcr_ & UART_FCR_ENABLE; }
  size_t rx_capacity() const { return fifo_on() ? 16 : 1; }
  size_t tx_capacity() const { return fifo_on() ? 16 : 1; }
  size_t rx_trigger() const;
  uint8_t pending_interrupt() const;  // IIR bits 3:0
  uint8_t read_iir();
  void update_irq();
  void update_msr();
  uint8_t peer_lines() const;  // MSR bits 7:4 as the far end drives them
  void start_transmit();
  void transmit_done();
  void deliver_to_rx(uint8_t byte);
  void arm_timeout();
  void reset_rx_fifo();
  void reset_tx_fifo();

  UartOptions options_;
  UartTimeSource& time_;
  std::function<void(bool)> irq_output_;

  // Registers the program sees.
  uint8_t rbr_ = 0;
  uint8_t ier_ = 0;
  uint8_t fcr_ = 0;  // write-only on the chip; kept for the FIFO mode and trigger
  uint8_t lcr_ = 0;
  uint8_t mcr_ = 0;
  uint8_t lsr_ = UART_LSR_THRE | UART_LSR_TEMT;
  uint8_t msr_ = 0;
  uint8_t scr_ = 0;
  uint16_t divider_ = 0x000C;

  // Hidden state.
  std::deque<uint8_t> rx_fifo_;
  std::deque<uint8_t> tx_fifo_;      // the THR, or the transmit FIFO; front is on the wire
  bool thr_ipending_ = false;        // THRE interrupt pending (cleared by IIR read / THR write)
  bool timeout_ipending_ = false;    // character timeout pending (FIFO mode)
  std::optional<uint64_t> tx_timer_, timeout_timer_;
  std::deque<uint8_t> sent_;
  bool last_irq_ = false;
  // Timers still queued on a clock that outlives the chip find it gone and do nothing.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace pc
