// Program execution for the runner: direct start or the command interpreter, and the
// optional swap of the runner's memory to disk while the program runs.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/strings.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/runtime_internal.h"

namespace runtime {

namespace {

struct SwapImage {
  void* memory = nullptr;
  size_t size = 0;
};
SwapImage g_swap;

// DOS termination type 3: the program went resident.
constexpr uint16_t kTypeResident = 3;

bool has_extension(std::string_view word, std::string_view ext) {
  return word.size() >= ext.size() && upper(word.substr(word.size() - ext.size())) == ext;
}

bool is_program_file(std::string_view word) {
  return has_extension(word, ".COM") || has_extension(word, ".EXE");
}

// A bare program word as DOS looks it up: .COM, then .EXE, in the current directory,
// then along PATH.
std::optional<std::string> find_program(std::string_view word) {
  std::vector<std::string> dirs = {""};
  if (auto path = dos::getenv("PATH"))
    for (auto& dir : path_directories(*path)) dirs.push_back(dir);
  for (const auto& dir : dirs) {
    for (std::string_view ext : {".COM", ".EXE"}) {
      std::string candidate = dir.empty() ? std::string(word) : join_path(dir, word);
      candidate += ext;
      if (file_exists(candidate)) return candidate;
    }
  }
  return std::nullopt;
}

std::string swap_directory() {
  if (auto temp = dos::getenv("TEMP"); temp && !temp->empty() && directory_exists(*temp)) {
    std::string dir = *temp;
    if (dir.back() != '\\') dir += '\\';
    return dir;
  }
  std::string root;
  root += static_cast<char>('A' + dos::current_drive());
  root += ":\\";
  return root;
}

// Writes the image to a new swap file; on failure nothing is left behind and `error`
// says why.
bool write_swap_file(std::string& name, dos::Error& error) {
  std::string dir = swap_directory();
  dos::Handle h = -1;
  error = dos::kCannotMake;
  for (int n = 0; n < 1000; ++n) {
    char number[4];
    std::snprintf(number, sizeof number, "%03d", n);
    name = dir + std::string(kSwapPrefix) + number + ".TMP";
    error = dos::create_new(name, 0, h);
    if (error == dos::kOk) break;
    if (error != dos::kFileExists) return false;
  }
  if (error != dos::kOk) return false;
  // From here on a stop (SIGTERM, SIGHUP) removes the file, also a half-written one.
  detail::set_remove_on_stop(name);
  size_t written = 0;
  error = dos::write(h, g_swap.memory, g_swap.size, written);
  if (error == dos::kOk && written != g_swap.size) error = dos::kDiskFull;
  dos::Error closed = dos::close(h);
  if (error == dos::kOk) error = closed;
  if (error != dos::kOk) {
    dos::remove(name);
    detail::clear_remove_on_stop();
    return false;
  }
  return true;
}

// Reads the image back and deletes the swap file; false when the image is lost.
bool read_swap_file(const std::string& name) {
  dos::Handle h;
  bool ok = false;
  if (dos::open(name, dos::Access::Read, h) == dos::kOk) {
    std::vector<char> image(g_swap.size + 1);
    size_t got = 0;
    ok = dos::read(h, image.data(), image.size(), got) == dos::kOk && got == g_swap.size;
    if (ok) std::memcpy(g_swap.memory, image.data(), g_swap.size);
    dos::close(h);
  }
  dos::remove(name);
  return ok;
}

uint16_t run(const std::string& program, const std::string& tail) {
  uint16_t exit_value = 0;
  dos::Error e = dos::exec(program, tail, exit_value);
  if (e != dos::kOk)
    fatal_error("unable to run " + program + " (DOS error " + std::to_string(e) + ")");
  return exit_value;
}

}  // namespace

std::vector<std::string> path_directories(std::string_view path) {
  std::vector<std::string> out;
  for (const std::string& piece : base::split(path, ';'))
    if (std::string_view dir = base::trim(piece); !dir.empty()) out.emplace_back(dir);
  return out;
}

void set_swap_image(void* memory, size_t size) {
  g_swap.memory = memory;
  g_swap.size = size;
}

uint16_t RunCommand(std::string_view command_line, bool swap) {
  // So that SIGTERM and SIGHUP at the runner can be passed on to the program whole.
  dos::run_programs_in_own_group();
  // Choose how to start. The interpreter gets the whole line after "/C ".
  std::string program, tail;
  auto through_interpreter = [&] {
    // Without a COMSPEC in DOS form the interpreter goes by its DOS name.
    program = dos::getenv("COMSPEC").value_or("COMMAND.COM");
    tail = "/C " + std::string(command_line);
  };
  if (command_line.find_first_of("<>|") != std::string_view::npos) {
    through_interpreter();
  } else {
    size_t end = command_line.find_first_of(" \t");
    std::string_view word = command_line.substr(0, end);
    std::string_view rest = end == std::string_view::npos ? "" : command_line.substr(end);
    // A program path in double quotes keeps its blanks (host directories have them).
    if (size_t close = command_line.find('"', 1); command_line.starts_with('"') && close != std::string_view::npos) {
      word = command_line.substr(1, close - 1);
      rest = command_line.substr(close + 1);
    }
    if (word.find_first_of("\\:.") != std::string_view::npos) {
      if (file_exists(word) && is_program_file(word)) {
        program = word;
        tail = rest;
      } else {
        through_interpreter();
      }
    } else if (auto found = find_program(word)) {
      program = *found;
      tail = rest;
    } else {
      through_interpreter();
    }
  }

  if (!swap || g_swap.memory == nullptr) {
    uint16_t exit_value = run(program, tail);
    if ((exit_value >> 8) == kTypeResident) fatal_error("the program stayed resident");
    return exit_value;
  }

  std::string swap_name;
  dos::Error error;
  if (!write_swap_file(swap_name, error)) {
    write_line({"Unable to write the swap file ", swap_name});
    return static_cast<uint16_t>(kSwapFailedType | (error & 0xFF));
  }
  // The runner's memory is given up while the program runs; it comes back from disk.
  std::memset(g_swap.memory, 0, g_swap.size);
  uint16_t exit_value = 0;
  dos::Error e = dos::exec(program, tail, exit_value);
  detail::clear_remove_on_stop();
  bool back = read_swap_file(swap_name);
  if (!back) fatal_error("unable to read back the swap file " + swap_name, kExitSwapReadBack);
  if (e != dos::kOk)
    fatal_error("unable to run " + program + " (DOS error " + std::to_string(e) + ")");
  if ((exit_value >> 8) == kTypeResident)
    fatal_error("the program stayed resident", kExitStayedResident);
  return exit_value;
}

}  // namespace runtime
