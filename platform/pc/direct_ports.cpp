#include "platform/pc/direct_ports.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#include <unistd.h>
#define QUENDAL_HAVE_PORT_IO 1
#endif

namespace pc {

namespace {
std::string port_range(uint16_t base, uint16_t count) {
  char text[32];
  std::snprintf(text, sizeof text, "%Xh-%Xh", unsigned(base), unsigned(base + count - 1));
  return text;
}
}  // namespace

#ifdef QUENDAL_HAVE_PORT_IO

bool open_direct_ports(uint16_t base, uint16_t count, std::string& error) {
  // ioperm covers ports below 400h; above that only iopl opens them.
  int rc = unsigned(base) + count <= 0x400 ? ioperm(base, count, 1) : iopl(3);
  if (rc == 0) return true;
  int err = errno;
  error = "ports = direct: cannot open I/O ports " + port_range(base, count) + " (" +
          (unsigned(base) + count <= 0x400 ? "ioperm" : "iopl") + "): " + std::strerror(err);
  if (err == EPERM && geteuid() != 0) error += "; real ports need root";
  if (err == ENOSYS) error += "; this kernel gives no access to I/O ports";
  return false;
}

uint8_t DirectPorts::read(uint16_t offset) { return inb(uint16_t(base_ + offset)); }
void DirectPorts::write(uint16_t offset, uint8_t value) { outb(value, uint16_t(base_ + offset)); }

#else

bool open_direct_ports(uint16_t base, uint16_t count, std::string& error) {
  error = "ports = direct: I/O ports " + port_range(base, count) +
          " cannot be reached: real ports need an x86 PC";
  return false;
}

uint8_t DirectPorts::read(uint16_t) { return 0xFF; }
void DirectPorts::write(uint16_t, uint8_t) {}

#endif

}  // namespace pc
