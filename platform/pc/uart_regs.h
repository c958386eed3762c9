// The registers of the 8250-family UART and their bits, named as Linux's serial_reg.h
// names them: the one list the chip model, the serial kit, the setup's port search and
// the diagnostics share. Offsets count from the port's base address.
#pragma once
#include <cstdint>

namespace pc {

// Register offsets.
inline constexpr uint16_t UART_RBR = 0;  // receiver buffer (read), DLAB = 0
inline constexpr uint16_t UART_THR = 0;  // transmit holding register (write), DLAB = 0
inline constexpr uint16_t UART_DLL = 0;  // divisor latch low, DLAB = 1
inline constexpr uint16_t UART_IER = 1;  // interrupt enable, DLAB = 0
inline constexpr uint16_t UART_DLM = 1;  // divisor latch high, DLAB = 1
inline constexpr uint16_t UART_IIR = 2;  // interrupt identification (read)
inline constexpr uint16_t UART_FCR = 2;  // FIFO control (write)
inline constexpr uint16_t UART_LCR = 3;  // line control
inline constexpr uint16_t UART_MCR = 4;  // modem control
inline constexpr uint16_t UART_LSR = 5;  // line status
inline constexpr uint16_t UART_MSR = 6;  // modem status
inline constexpr uint16_t UART_SCR = 7;  // scratch

inline constexpr uint8_t UART_IER_RDI = 0x01;   // enable received data interrupt
inline constexpr uint8_t UART_IER_THRI = 0x02;  // enable transmitter holding register empty interrupt
inline constexpr uint8_t UART_IER_RLSI = 0x04;  // enable receiver line status interrupt
inline constexpr uint8_t UART_IER_MSI = 0x08;   // enable modem status interrupt

inline constexpr uint8_t UART_IIR_NO_INT = 0x01;  // no interrupt pending
inline constexpr uint8_t UART_IIR_MSI = 0x00;     // modem status
inline constexpr uint8_t UART_IIR_THRI = 0x02;    // transmitter holding register empty
inline constexpr uint8_t UART_IIR_RDI = 0x04;     // received data available
inline constexpr uint8_t UART_IIR_RLSI = 0x06;    // receiver line status
inline constexpr uint8_t UART_IIR_CTI = 0x0C;     // character timeout (FIFO mode)
inline constexpr uint8_t UART_IIR_ID = 0x0F;      // the interrupt-id bits

inline constexpr uint8_t UART_FCR_ENABLE = 0x01;  // enable the FIFOs
inline constexpr uint8_t UART_FCR_CLEAR_RCVR = 0x02;
inline constexpr uint8_t UART_FCR_CLEAR_XMIT = 0x04;
inline constexpr uint8_t UART_FCR_TRIGGER = 0xC0;  // receive trigger level 1, 4, 8, 14

inline constexpr uint8_t UART_LCR_WLEN8 = 0x03;  // 8 data bits (with 1 stop bit, no parity: 8N1)
inline constexpr uint8_t UART_LCR_DLAB = 0x80;  // divisor latch access bit
inline constexpr uint8_t UART_LCR_SBC = 0x40;   // set break

inline constexpr uint8_t UART_MCR_DTR = 0x01;
inline constexpr uint8_t UART_MCR_RTS = 0x02;
inline constexpr uint8_t UART_MCR_OUT1 = 0x04;
inline constexpr uint8_t UART_MCR_OUT2 = 0x08;
inline constexpr uint8_t UART_MCR_LOOP = 0x10;

inline constexpr uint8_t UART_LSR_DR = 0x01;    // receiver data ready
inline constexpr uint8_t UART_LSR_OE = 0x02;    // overrun error
inline constexpr uint8_t UART_LSR_PE = 0x04;    // parity error
inline constexpr uint8_t UART_LSR_FE = 0x08;    // framing error
inline constexpr uint8_t UART_LSR_BI = 0x10;    // break interrupt
inline constexpr uint8_t UART_LSR_THRE = 0x20;  // transmit-hold-register empty
inline constexpr uint8_t UART_LSR_TEMT = 0x40;  // transmitter empty
inline constexpr uint8_t UART_LSR_INT_ANY = 0x1E;  // any of the line status interrupt bits

inline constexpr uint8_t UART_MSR_DCTS = 0x01;  // delta CTS
inline constexpr uint8_t UART_MSR_DDSR = 0x02;  // delta DSR
inline constexpr uint8_t UART_MSR_TERI = 0x04;  // trailing edge ring indicator
inline constexpr uint8_t UART_MSR_DDCD = 0x08;  // delta DCD
inline constexpr uint8_t UART_MSR_CTS = 0x10;
inline constexpr uint8_t UART_MSR_DSR = 0x20;
inline constexpr uint8_t UART_MSR_RI = 0x40;
inline constexpr uint8_t UART_MSR_DCD = 0x80;
inline constexpr uint8_t UART_MSR_ANY_DELTA = 0x0F;

inline constexpr uint8_t UART_IIR_FIFO_BITS = 0xC0;  // FIFO status: 11b 16550A, 10b 16550

}  // namespace pc
