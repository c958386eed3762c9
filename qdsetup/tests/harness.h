// Driving the real qdsetup binary: a temporary drive C: holding program files made by
// progfiles, a headless machine on a virtual clock, redirected standard input, and
// the screen log and the files read back afterwards.
#pragma once
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/run_program.h"
#include "platform/testing/temp_drive.h"

// The screen shows `text` from (col,row).
#define EXPECT_AT(screen, col, row, text) \
  EXPECT_EQ(text_at((screen), col, row, std::string(text).size()), std::string(text))

namespace qdsetup_test {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) { return qtest::read_file(path); }
inline void write_file(const fs::path& path, const std::string& bytes) { qtest::write_file(path, bytes); }

inline int64_t mtime(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return -1;
  return int64_t(st.st_mtime);
}

inline uint16_t get16(const std::string& bytes, size_t at) {
  return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

// Where the generated REZOZO.EXE keeps its block and its INT operand.
inline constexpr size_t kBlockAt = 0x600, kOperandAt = 0x341;

inline const char* const kTrailerPrograms[] = {"VERUDE.EXE", "DEVOZU.EXE",   "VEZUDO.EXE",
                                               "ROREZI.EXE", "VOZAVIVU.EXE", "DIVORI.EXE",
                                               "VOZAVI.EXE"};

using Screen = qtest::Snapshot;
using Result = qtest::Run;

// The text at column `col`, row `row` (both from 1), `len` cells, non-ASCII as '#' (the
// frame), so that rows compare as plain strings.
inline std::string text_at(const Screen& s, int col, int row, size_t len) {
  std::string out;
  const std::u32string r = s.cells(row - 1);
  for (size_t i = size_t(col - 1); i < r.size() && out.size() < len; ++i)
    out += r[i] < 0x80 ? char(r[i]) : '#';
  return out;
}

// The whole row (from 1), trailing blanks dropped.
inline std::string row_text(const Screen& s, int row) {
  std::string t = text_at(s, 1, row, 80);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

class Drive : public qtest::TempDrive {
 public:
  Drive() : TempDrive("qdsetup-test") {}

  fs::path c() const { return root; }
  fs::path file(const std::string& name) const { return c() / name; }

  // Runs progfiles into C:; `options` as on its command line.
  void make_programs(const std::string& options = "") const {
    qtest::Command cmd;
    cmd.program = "/bin/sh";
    cmd.args = {"-c", qtest::built_program("progfiles") + " " + root + " " + options};
    Result r = qtest::run_program(cmd);
    if (r.status != 0) throw std::runtime_error("progfiles failed: " + cmd.args[1] + "\n" + r.err);
  }

  // Runs qdsetup in C:\ with `input` as standard input. `machine` is added to a
  // headless machine file with a virtual clock; `arg`, when given, is the program's one
  // argument; `keys` a key script's text.
  Result run(const std::string& input, const std::string& machine = "",
             const std::string& arg = "", const std::string& keys = "") const {
    qtest::MachineFile m;
    m.sections = machine + "\n";
    m.drive_c = root;
    m.screen_log = screen_log();
    if (!keys.empty()) {
      write_file(key_script(), keys);
      m.key_script = key_script();
    }
    write_machine(m);
    qtest::Command cmd;
    cmd.program = qtest::built_program("qdsetup");
    if (!arg.empty()) cmd.args = {arg};
    cmd.cwd = root;
    cmd.input = input;
    cmd.env = {{"QUENDAL_MACHINE", machine_file()}};
    cmd.screen_log = screen_log();
    cmd.max_file_size = max_file_size;
    return qtest::run_program(cmd);
  }

  // Above 0: no file qdsetup writes may grow past this many bytes (a full disk).
  long max_file_size = 0;

  // Every program file's bytes and time, to tell whether anything was written.
  std::vector<std::pair<std::string, int64_t>> snapshot() const {
    std::vector<std::pair<std::string, int64_t>> all;
    for (const auto& e : fs::directory_iterator(c()))
      all.push_back({e.path().filename().string() + "\n" + read_file(e.path()), mtime(e.path())});
    std::sort(all.begin(), all.end());
    return all;
  }
};

inline const std::string kEsc = "\x1b\n";

}  // namespace qdsetup_test
