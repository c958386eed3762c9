#include "platform/pc/uart_chip.h"

namespace pc {

namespace {
constexpr size_t kSentKept = 4096;  // what a test may look at; older bytes are dropped
}

Uart::Uart(const UartOptions& options, UartTimeSource& time, std::function<void(bool)> irq_output)
    : options_(options), time_(time), irq_output_(std::move(irq_output)) {
  reset();
}

// Pending timers are not cancelled here: the clock may already be a new machine's,
// whose ids could collide; they find the chip gone instead.
Uart::~Uart() = default;

void Uart::reset() {
  if (tx_timer_) time_.cancel(*tx_timer_);
  if (timeout_timer_) time_.cancel(*timeout_timer_);
  tx_timer_.reset();
  timeout_timer_.reset();
  rbr_ = 0;
  ier_ = 0;
  fcr_ = 0;
  lcr_ = 0;
  mcr_ = 0;
  lsr_ = UART_LSR_THRE | UART_LSR_TEMT;
  scr_ = 0;
  divider_ = 0x000C;
  rx_fifo_.clear();
  tx_fifo_.clear();
  thr_ipending_ = false;
  timeout_ipending_ = false;
  sent_.clear();
  msr_ = peer_lines();  // no deltas out of reset
  update_irq();
}

bool Uart::has_fifo() const {
  return options_.type == UartType::U16550 || options_.type == UartType::U16550A;
}

size_t Uart::rx_trigger() const {
  static constexpr size_t kLevels[4] = {1, 4, 8, 14};
  return kLevels[(fcr_ & UART_FCR_TRIGGER) >> 6];
}

uint64_t Uart::char_time_us() const {
  // A divisor of 0 counts as 65536, as the chip's down-counter wraps.
  uint64_t divisor = divider_ ? divider_ : 65536;
  return (divisor * 10 * 1'000'000 + 115200 - 1) / 115200;
}

uint8_t Uart::peer_lines() const {
  switch (options_.peer) {
    case PeerKind::None:
      return 0;
    case PeerKind::Modem:
      return dtr() ? (UART_MSR_CTS | UART_MSR_DSR | UART_MSR_DCD) : 0;
    case PeerKind::Loopback:
      // The usual test plug: TX to RX, RTS to CTS, DTR to DSR and DCD; RI unwired.
      return uint8_t((rts() ? UART_MSR_CTS : 0) | (dtr() ? (UART_MSR_DSR | UART_MSR_DCD) : 0));
  }
  return 0;
}

uint8_t Uart::pending_interrupt() const {
  bool rx_ready = options_.rx_stuck ||
                  (fifo_on() ? rx_fifo_.size() >= rx_trigger() : !rx_fifo_.empty());
  if ((ier_ & UART_IER_RLSI) && (lsr_ & UART_LSR_INT_ANY)) return UART_IIR_RLSI;
  if ((ier_ & UART_IER_RDI) && rx_ready) return UART_IIR_RDI;
  if ((ier_ & UART_IER_RDI) && timeout_ipending_) return UART_IIR_CTI;
  if ((ier_ & UART_IER_THRI) && thr_ipending_) return UART_IIR_THRI;
  if ((ier_ & UART_IER_MSI) && (msr_ & UART_MSR_ANY_DELTA)) return UART_IIR_MSI;
  return UART_IIR_NO_INT;
}

bool Uart::irq_output() const {
  // On a PC the chip's INTR pin reaches the bus through a buffer enabled by OUT2; in
  // loopback the OUT2 pin is held inactive, so nothing reaches the controller. The
  // datasheet's INTR pin itself is not gated this way.
  return pending_interrupt() != UART_IIR_NO_INT && (mcr_ & UART_MCR_OUT2) &&
         !(mcr_ & UART_MCR_LOOP);
}

void Uart::update_irq() {
  bool level = irq_output();
  if (level == last_irq_) return;
  last_irq_ = level;
  if (irq_output_) irq_output_(level);
}

void Uart::update_msr() {
  uint8_t lines;
  if (mcr_ & UART_MCR_LOOP) {
    lines = uint8_t(((mcr_ & UART_MCR_RTS) ? UART_MSR_CTS : 0) |
                    ((mcr_ & UART_MCR_DTR) ? UART_MSR_DSR : 0) |
                    ((mcr_ & UART_MCR_OUT1) ? UART_MSR_RI : 0) |
                    ((mcr_ & UART_MCR_OUT2) ? UART_MSR_DCD : 0));
  } else {
    lines = peer_lines();
  }
  uint8_t changed = (msr_ ^ lines) & 0xF0;
  uint8_t deltas = msr_ & UART_MSR_ANY_DELTA;
  if (changed & UART_MSR_CTS) deltas |= UART_MSR_DCTS;
  if (changed & UART_MSR_DSR) deltas |= UART_MSR_DDSR;
  if (changed & UART_MSR_DCD) deltas |= UART_MSR_DDCD;
  if ((changed & UART_MSR_RI) && !(lines & UART_MSR_RI)) deltas |= UART_MSR_TERI;
  msr_ = uint8_t(lines | deltas);
}

void Uart::reset_rx_fifo() {
  rx_fifo_.clear();
  lsr_ &= uint8_t(~(UART_LSR_DR | UART_LSR_BI));
  timeout_ipending_ = false;
  if (timeout_timer_) time_.cancel(*timeout_timer_);
  timeout_timer_.reset();
}

void Uart::reset_tx_fifo() {
  tx_fifo_.clear();
  if (tx_timer_) time_.cancel(*tx_timer_);
  tx_timer_.reset();
  lsr_ |= UART_LSR_THRE | UART_LSR_TEMT;
  thr_ipending_ = true;
}

void Uart::start_transmit() {
  if (tx_fifo_.empty() || tx_timer_) return;
  tx_timer_ = time_.at(time_.now_us() + char_time_us(),
                       [this, alive = std::weak_ptr<char>(alive_)] {
                         if (!alive.expired()) transmit_done();
                       });
}

// The character at the front has been on the wire for one character time.
void Uart::transmit_done() {
  tx_timer_.reset();
  if (tx_fifo_.empty()) return;
  uint8_t byte = tx_fifo_.front();
  tx_fifo_.pop_front();
  if (mcr_ & UART_MCR_LOOP) {
    deliver_to_rx(byte);
  } else {
    sent_.push_back(byte);
    if (sent_.size() > kSentKept) sent_.pop_front();
    if (options_.peer == PeerKind::Loopback) deliver_to_rx(byte);
  }
  if (tx_fifo_.empty()) {
    lsr_ |= UART_LSR_THRE | UART_LSR_TEMT;
    thr_ipending_ = true;
  } else {
    start_transmit();
  }
  update_irq();
}

void Uart::deliver_to_rx(uint8_t byte) {
  if (rx_fifo_.size() >= rx_capacity()) {
    lsr_ |= UART_LSR_OE;
    // Without the FIFO the new character overwrites the receiver buffer; with it the
    // character in the shift register is lost.
    if (!fifo_on()) rx_fifo_.back() = byte;
  } else {
    rx_fifo_.push_back(byte);
  }
  lsr_ |= UART_LSR_DR;
  if (fifo_on()) arm_timeout();
  update_irq();
}

void Uart::arm_timeout() {
  timeout_ipending_ = false;
  if (timeout_timer_) time_.cancel(*timeout_timer_);
  timeout_timer_ = time_.at(time_.now_us() + 4 * char_time_us(),
                            [this, alive = std::weak_ptr<char>(alive_)] {
    if (alive.expired()) return;
    timeout_timer_.reset();
    if (fifo_on() && !rx_fifo_.empty()) timeout_ipending_ = true;
    update_irq();
  });
}

void Uart::receive(uint8_t byte) {
  if (mcr_ & UART_MCR_LOOP) return;  // the receiver input is cut off in loopback
  deliver_to_rx(byte);
}

uint8_t Uart::read_iir() {
  uint8_t iir = pending_interrupt();
  if (iir == UART_IIR_THRI) {
    thr_ipending_ = false;
    update_irq();
  }
  uint8_t status = 0;
  if (fifo_on()) {
    // The genuine NS16550 reports 10b; the 16550A with its working FIFO 11b.
    status = options_.type == UartType::U16550A ? 3 : 2;
    if (options_.fifo_status_on) status = *options_.fifo_status_on;
  } else if (options_.fifo_status_off) {
    status = *options_.fifo_status_off;
  }
  return uint8_t(iir | (status & 3) << 6);
}

uint8_t Uart::read(uint16_t offset) {
  switch (offset & 7) {
    case UART_RBR: {
      if (lcr_ & UART_LCR_DLAB) return uint8_t(divider_ & 0xFF);
      if (!rx_fifo_.empty()) {
        rbr_ = rx_fifo_.front();
        rx_fifo_.pop_front();
      }
      if (rx_fifo_.empty()) lsr_ &= uint8_t(~UART_LSR_DR);
      timeout_ipending_ = false;
      if (fifo_on() && !rx_fifo_.empty()) {
        arm_timeout();
      } else if (timeout_timer_) {
        time_.cancel(*timeout_timer_);
        timeout_timer_.reset();
      }
      update_irq();
      return rbr_;
    }
    case UART_IER:
      if (lcr_ & UART_LCR_DLAB) return uint8_t(divider_ >> 8);
      return ier_;
    case UART_IIR:
      return read_iir();
    case UART_LCR:
      return lcr_;
    case UART_MCR:
      return mcr_;
    case UART_LSR: {
      uint8_t value = lsr_;
      if (options_.rx_stuck) value |= UART_LSR_DR;
      lsr_ &= uint8_t(~(UART_LSR_BI | UART_LSR_OE));
      update_irq();
      return value;
    }
    case UART_MSR: {
      uint8_t value = msr_;
      msr_ &= 0xF0;
      update_irq();
      return value;
    }
    case UART_SCR:
      // The 8250 has no scratch register: nothing answers, the bus floats high.
      if (options_.type == UartType::U8250) return 0xFF;
      return scr_;
  }
  return 0xFF;
}

void Uart::write(uint16_t offset, uint8_t value) {
  switch (offset & 7) {
    case UART_THR:
      if (lcr_ & UART_LCR_DLAB) {
        divider_ = uint16_t((divider_ & 0xFF00) | value);
        return;
      }
      if (tx_fifo_.size() < tx_capacity()) {
        tx_fifo_.push_back(value);
      } else if (!fifo_on()) {
        // Writing a full holding register overwrites it: that character is lost.
        tx_fifo_.back() = value;
      }  // a full transmit FIFO drops the byte
      lsr_ &= uint8_t(~(UART_LSR_THRE | UART_LSR_TEMT));
      thr_ipending_ = false;
      start_transmit();
      update_irq();
      return;
    case UART_IER: {
      if (lcr_ & UART_LCR_DLAB) {
        divider_ = uint16_t((divider_ & 0x00FF) | value << 8);
        return;
      }
      uint8_t old = ier_;
      ier_ = value & 0x0F;
      if ((ier_ & UART_IER_THRI) && !(old & UART_IER_THRI) && (lsr_ & UART_LSR_THRE))
        thr_ipending_ = true;
      if (!(ier_ & UART_IER_THRI)) thr_ipending_ = false;
      update_irq();
      return;
    }
    case UART_FCR: {
      if (!has_fifo()) return;  // 8250 and 16450: nothing at this offset for writes
      bool toggled = (value ^ fcr_) & UART_FCR_ENABLE;
      fcr_ = value & (UART_FCR_ENABLE | UART_FCR_TRIGGER);
      if (toggled || (value & UART_FCR_CLEAR_RCVR)) reset_rx_fifo();
      if (toggled || (value & UART_FCR_CLEAR_XMIT)) reset_tx_fifo();
      update_irq();
      return;
    }
    case UART_LCR:
      lcr_ = value;
      return;
    case UART_MCR:
      mcr_ = value & 0x1F;
      update_msr();
      update_irq();
      return;
    case UART_LSR:
    case UART_MSR:
      return;  // factory test registers: writes are ignored
    case UART_SCR:
      if (options_.type != UartType::U8250) scr_ = value;
      return;
  }
}

}  // namespace pc
