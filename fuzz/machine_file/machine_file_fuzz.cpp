// The machine-file parser over arbitrary bytes, read from a file as at start-up. Besides
// not crashing: a failure names the file and leaves the caller's machine as it was; a
// success gives a machine the rest of the PC can be built from (rows it can show, IRQ
// lines that exist, UARTs that do not share ports, the current drive mapped).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/pc/machine_config.h"

namespace {

[[noreturn]] void fault(const char* what, const std::string& detail) {
  std::fprintf(stderr, "machine file parser: %s: %s\n", what, detail.c_str());
  std::abort();
}

// One directory for the process, removed at exit; each input overwrites the file in it.
struct Scratch {
  std::string dir;
  Scratch() {
    char name[] = "/tmp/quendal-fuzz-machine-XXXXXX";
    if (!mkdtemp(name)) fault("cannot make a temporary directory", name);
    dir = name;
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  const std::string path = scratch.dir + "/machine.ini";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!out) fault("cannot write", path);
  }
  pc::MachineConfig config = pc::default_machine();
  std::string error;
  if (!pc::parse_machine_file(path, config, error)) {
    if (error.compare(0, path.size() + 1, path + ":") != 0) fault("error without the file's name", error);
    if (!config.source.empty() || config.drives.size() != 1 || config.uarts.size() != 2 ||
        config.rows != 25 || config.video_mode != 3)
      fault("a failed parse changed the machine", error);
    return 0;
  }
  if (config.source != path) fault("source is not the file", config.source);
  if (config.rows != 25 && config.rows != 43 && config.rows != 50) fault("rows", std::to_string(config.rows));
  if (config.video_mode < 0 || config.video_mode > 0x7F) fault("video mode", std::to_string(config.video_mode));
  if (!config.drives.count(config.current_drive))
    fault("current drive not mapped", std::string(1, config.current_drive));
  for (const auto& [letter, dir] : config.drives)
    if (letter < 'A' || letter > 'Z' || dir.empty()) fault("drive", std::string(1, letter) + "=" + dir);
  for (size_t i = 0; i < config.uarts.size(); ++i) {
    const auto& u = config.uarts[i];
    if (u.base == 0 || u.irq < 0 || u.irq > 15) fault("UART", std::to_string(u.base) + " irq " + std::to_string(u.irq));
    for (size_t j = 0; j < i; ++j) {
      unsigned a = u.base, b = config.uarts[j].base;
      if (a < b + 8 && b < a + 8) fault("UARTs share ports", std::to_string(a) + " " + std::to_string(b));
    }
  }
  return 0;
}
