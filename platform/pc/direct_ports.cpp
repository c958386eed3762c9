/*
 * Reaches the real I/O ports of an x86 PC and finds the serial port bases its BIOS recorded. A
 * port range has to be opened successfully before a DirectPorts object reads or writes it, since
 * the kernel otherwise faults the process on the port instruction. Builds for other processors
 * keep the same functions, but opening always fails with a message.
 */
#include "platform/pc/direct_ports.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/le_fields.h"

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#include <unistd.h>
#define QUENDAL_HAVE_PORT_IO 1
#endif

namespace pc {

namespace {
std::string port_range(uint16_t base, uint16_t count) {
  char text[32];
  // The end is inclusive: base 3F8h with count 8 gives 3F8h-3FFh.
  std::snprintf(text, sizeof text, "%Xh-%Xh", unsigned(base), unsigned(base + count - 1));
  return text;
}
}  // namespace

ComTable com_table_for(const MachineConfig& config, const std::string& memory) {
  ComTable t;
  t.bases = config.bios_com;
  if (config.ports != PortsKind::Direct || config.bios_com_given) return t;
  // Drops the configured defaults, so a failed read returns four zeros and not made-up ports.
  t.bases = {};
  int fd = ::open(memory.c_str(), O_RDONLY | O_CLOEXEC);
  uint8_t words[8];
  ssize_t got = fd < 0 ? -1 : ::pread(fd, words, sizeof words, 0x400);
  // Saved before close, which may change errno.
  int err = errno;
  if (fd >= 0) ::close(fd);
  if (got == ssize_t(sizeof words)) {
    for (size_t i = 0; i < 4; ++i) t.bases[i] = base::get16(words + 2 * i);
    return t;
  }
  t.known = false;
  t.problem = "the PC's BIOS data area cannot be read from " + memory + ": " +
              (got >= 0 ? std::string("too short") : std::string(std::strerror(err)));
  return t;
}

#ifdef QUENDAL_HAVE_PORT_IO

// A range ending exactly at the limit, such as 3F8h with count 8, still uses ioperm.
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

// FFh is what an empty bus reads as.
uint8_t DirectPorts::read(uint16_t) { return 0xFF; }
void DirectPorts::write(uint16_t, uint8_t) {}

#endif

}  // namespace pc
