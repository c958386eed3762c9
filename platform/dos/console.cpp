// Console output, the program's own names, free memory.
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_internal.h"
#include "platform/pc/bios.h"
#include "platform/pc/machine.h"

namespace dos {

void write_stdout(std::string_view text) {
  // On the terminal the PC screen owns the console: output goes onto it at the cursor,
  // as DOS writes standard output to the screen. While a child has the terminal, the
  // output goes out on the terminal as the child's does.
  if (pc::display_is_terminal() && !pc::terminal_leased()) {
    for (unsigned char ch : text) bios::teletype(ch);
    bios::present();
    return;
  }
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(1, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

const std::string& program_path() { return detail::state().program_path; }
const std::string& command_tail() { return detail::state().command_tail; }

// What a DOS program could have of conventional memory after DOS and a small resident
// set (600 KB), or less when the host itself has less to give.
uint32_t free_memory() {
  constexpr uint64_t kDosFree = 600 * 1024;
  struct sysinfo si;
  if (::sysinfo(&si) != 0) return kDosFree;
  uint64_t host = static_cast<uint64_t>(si.freeram) * si.mem_unit;
  return static_cast<uint32_t>(host < kDosFree ? host : kDosFree);
}

uint64_t free_extended_memory() {
  uint64_t available = 0;
  if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[128];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) available = kb * 1024;
    std::fclose(f);
  }
  struct sysinfo si;
  if (!available && ::sysinfo(&si) == 0)
    available = (uint64_t(si.freeram) + si.bufferram) * si.mem_unit;
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit;
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      available = std::min<uint64_t>(available, limit.rlim_cur);
  }
  return available;
}

}  // namespace dos
