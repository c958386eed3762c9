// Start-up to exit: home directory, command line, setup file, the response and script
// checks, the script backup, the per-file loop and the return home.
#include <type_traits>

#include "wizard/wizard.h"

namespace wizard {

using runtime::contains;
using runtime::cut;
using runtime::trim;
using runtime::upper;
using runtime::write;
using runtime::write_line;

RunnerState g_state;
static_assert(std::is_trivially_copyable_v<RunnerState>, "the record is swapped as bytes");

void reset_state() { g_state = RunnerState{}; }

namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kVersion = "1.00";
constexpr std::string_view kDate = "May 23, 1994";
constexpr int kExitMissingBracket = 19;
constexpr int kExitMissingFile = 23;

// The text from `from` on, or empty when the tail is shorter.
std::string_view from(std::string_view s, size_t pos) {
  return pos < s.size() ? s.substr(pos) : std::string_view();
}

// Up to the first blank, with (`keep_blank`) or without it.
std::string_view to_blank(std::string_view s, bool keep_blank) {
  size_t b = s.find(' ');
  if (b == std::string_view::npos) return s;
  return s.substr(0, keep_blank ? b + 1 : b);
}

void show_usage() {
  const std::string name = g_state.program_name.str();
  const std::string lines[] = {
      "",
      " Usage is: '" + name + " -A -I -D [wp myletter] -S -Q## -H ?'",
      "",
      "  -Afile  Alternate response file name.",
      "  -Ifile  for an alternate .Ini file.  ZEDI.INI is the default.",
      "  -Dvalue Dummy_value to be exchanged in the script file.",
      "  [prog paras]  PROGram to be run, with PARAmeters.  Replaces -R.",
      "  -S      to Swap " + name + " to disk before running other software.",
      "  -Q#     Quit on DOS error number.  DOS returns 0-255.",
      "  -H or ? this Help or usage.",
      "",
      "          See the Wizard.doc manual for more information.",
      "",
      "          Version " + std::string(kVersion) + "   " + std::string(kDate),
  };
  for (const auto& line : lines) write_line({line});
  write(kCrLf);
}

void find_home() {
  const std::string& own = dos::program_path();
  const size_t slash = own.rfind('\\');
  if (runtime::file_exists("ZEDI.INI")) {
    g_state.home_dir = runtime::current_directory_text();
    g_state.home_drive = static_cast<int16_t>(dos::current_drive());
  } else {
    std::string dir = slash == std::string::npos ? std::string() : own.substr(0, slash);
    if (!dir.empty() && dir.back() == ':') dir += '\\';  // the root of the drive
    g_state.home_dir = dir;
    g_state.home_drive = static_cast<int16_t>(own.empty() ? 0 : upper(own.substr(0, 1))[0] - 'A');
  }
  std::string_view file = std::string_view(own).substr(slash == std::string::npos ? 0 : slash + 1);
  g_state.program_name = cut(file.substr(0, file.find('.')), 8);
}

// The backup's name: the full script name up to and including the first "." of its
// file name, then BAK. A dot in a directory above (C:\MY.DIR\LOGIN.SCR) must not put
// the backup beside that directory, over a file of someone else's (C:\MY.BAK).
Text backup_name(const Text& script) {
  std::string_view name = script.view();
  size_t start = name.find_last_of("\\:");
  size_t dot = name.find('.', start == std::string_view::npos ? 0 : start + 1);
  if (dot == std::string_view::npos) return g_state.start_dir + "BAK";
  return Text(name.substr(0, dot + 1)) + "BAK";
}

// The mark beside the backup: LOGIN.BAK is marked by LOGIN.MRK.
Text mark_name(const Text& backup) {
  std::string_view name = backup.view();
  return Text(name.substr(0, name.size() - 3)) + "MRK";
}

// A run that was cut short (killed, a power cut) left the script rewritten and the mark
// beside the backup, which holds the original: the script comes back first, and the
// backup is never replaced by a rewritten script.
void recover_interrupted_run() {
  if (!runtime::file_exists(g_state.mark_file)) return;
  runtime::LineReader mark;
  Text marked;
  if (mark.open(g_state.mark_file) == dos::kOk) mark.read(marked);
  mark.close();
  marked = trim(marked);
  // LOGIN.SCR and LOGIN.TXT share LOGIN.BAK: the backup of another script stays for it.
  if (!marked.empty() && !runtime::same_file(marked, g_state.script_file))
    runtime::fatal_error("the backup " + g_state.backup_file.str() + " holds the original of " +
                         marked.str() + ", which an interrupted run left rewritten (see " +
                         g_state.mark_file.str() + ")");
  restore_script();
  dos::remove(g_state.mark_file);
  write_line({"The last run was cut short: ", g_state.script_file, " restored from ",
              g_state.backup_file});
  runtime::write("\r\n");  // what the first program writes starts a line of its own
}

// The mark stands from before the first rewrite until the last restore, and reaches the
// disk before the script is touched, as the backup does.
void mark_rewritten() {
  if (dos::Error e = dos::save_file(g_state.mark_file, g_state.script_file.str() + "\r\n");
      e != dos::kOk)
    runtime::fatal_error("unable to write " + g_state.mark_file.str() + " (DOS error " +
                         std::to_string(e) + ")");
}

// Puts the full script name in place of the name as written, so that the program
// finds its script from inside each file's directory.
void point_command_at_script(const Text& written_upper) {
  if (written_upper.empty()) return;
  size_t p = upper(g_state.run_command).view().find(written_upper.view());
  if (p == std::string_view::npos) return;
  std::string_view command = g_state.run_command.view();
  g_state.run_command = Text(command.substr(0, p)) + QuotedPath(g_state.script_file) +
                        command.substr(p + written_upper.size());
}

void return_home() {
  if (dos::current_drive() != g_state.home_drive) dos::set_current_drive(g_state.home_drive);
  if (dos::change_directory(g_state.home_dir) != dos::kOk) {
    write_line({"Unable to return to home directory: ", g_state.home_dir});
    runtime::bell();
  }
}

}  // namespace

bool is_relative(std::string_view name) {
  if (!name.empty() && name[0] == '\\') return false;
  return !(name.size() >= 2 && name[1] == ':');
}

Text own_directory() {
  const std::string& own = dos::program_path();
  size_t slash = own.rfind('\\');
  return Text(slash == std::string::npos ? std::string_view() : std::string_view(own).substr(0, slash + 1));
}

int ReadSetupFile(std::string_view setup_name) {
  g_state.change_dir = false;
  Text name = trim(setup_name);
  if (name.empty()) name = "ZEDI.INI";
  Text path = name;
  if (!runtime::file_exists(name)) {
    Text beside = own_directory() + name;
    if (runtime::file_exists(beside)) {
      path = beside;
    } else if (Text found = SearchPath(name); runtime::file_exists(found)) {
      path = found;
    }
  }
  runtime::LineReader reader;
  if (reader.open(path) != dos::kOk) return 7;
  auto read_failed = [&] {
    runtime::bell(2);
    reader.close();
    return 8;
  };
  auto opens_section = [](std::string_view line) { return contains(cut(line, 3), "["); };

  Text line;
  bool in_section = false;
  do {
    if (!reader.read(line)) return read_failed();
    in_section = opens_section(line) && contains(upper(cut(line, 15)), "CONTROLLER");
  } while (!in_section && !reader.at_end());

  while (in_section && !reader.at_end()) {
    if (!reader.read(line)) return read_failed();
    std::string_view text = line.view();
    text = text.substr(0, text.find(';'));
    text = text.substr(0, text.find('#'));
    if (opens_section(text)) break;
    Text entry = trim(text);
    if (entry.size() <= 1 || !contains(entry, " ")) continue;
    const Text keyword = upper(cut(entry, 4));
    std::string_view instruction = keyword.view();
    while (!instruction.empty() && instruction.back() == ' ') instruction.remove_suffix(1);
    Text value = trim(entry.view().substr(entry.view().find(' ')));
    if (instruction == "RUN") {
      g_state.run_command = value;
    } else if (instruction == "FILE") {
      g_state.script_file = value;
    } else if (instruction == "EXCH") {
      if (g_state.dummy_value.empty()) g_state.dummy_value = value;
    } else if (instruction == "CHDI") {
      g_state.change_dir = !contains(value, "NO");
    } else if (instruction == "RESP") {
      g_state.response_file = value;
    } else if (instruction == "ERRO") {
      g_state.quit_number = runtime::to_integer(to_blank(value, true));
    } else {
      write_line({kCrLf, "Unknown instruction: ", entry, kCrLf});
      runtime::wait_key(4);
    }
  }
  reader.close();
  int result = 0;
  if (trim(g_state.run_command).empty()) result = 1;
  if (trim(g_state.script_file).empty()) result = 2;
  return result;
}

int RunWizard(std::string_view command_tail) {
  find_home();
  const Text tail = trim(command_tail);
  const Text up = upper(tail);
  auto option = [&](std::string_view name) { return up.view().find(name); };
  constexpr size_t npos = std::string_view::npos;

  if (option("-H") != npos || option("?") != npos) {
    show_usage();
    return 0;
  }
  g_state.swap_enabled = option("-S") != npos;
  if (size_t p = option("-Q"); p != npos)
    g_state.quit_number = runtime::to_integer(to_blank(from(up, p + 2), true));
  else
    g_state.quit_number = kDefaultQuitNumber;

  Text setup_name;
  if (size_t p = option("-I"); p != npos) {
    setup_name = to_blank(trim(from(tail, p + 3)), true);
    write_line({"Using the ", setup_name, " setup file."});
  }
  g_state.dummy_value = Text();
  if (size_t p = option("-D"); p != npos) {
    g_state.dummy_value = to_blank(trim(from(tail, p + 2)), false);
    write_line({"Using the Dummy value: ", g_state.dummy_value, kCrLf});
  }

  int result = ReadSetupFile(setup_name);

  Text here = runtime::current_directory_text();
  g_state.start_dir = here.view().back() == '\\' ? here : here + "\\";

  if (size_t open = option("["); open != npos) {
    size_t close = up.view().find(']', open + 1);
    Text program;
    if (close != npos) program = trim(tail.view().substr(open + 1, close - open - 1));
    if (program.empty()) {
      write_line({"Unable to figure out program to run: missing ] "});
      runtime::wait_key(5);
      return kExitMissingBracket;
    }
    g_state.run_command = program;
    write_line({"Will run: ", program, kCrLf});
  }

  if (size_t p = option("-A"); p != npos) {
    g_state.response_file = trim(to_blank(trim(from(tail, p + 2)), false));
    write_line({"Using the ", g_state.response_file, " response file.", kCrLf});
  }

  if (!runtime::file_exists(g_state.response_file)) {
    runtime::bell(2);
    write_line({"The response file [", g_state.response_file, "] is missing", kCrLf});
    runtime::wait_key(5);
    return kExitMissingFile;
  }
  if (!contains(g_state.response_file, "\\"))
    g_state.response_file = g_state.start_dir + g_state.response_file;

  if (runtime::file_exists(g_state.script_file)) {
    const Text written_upper = upper(g_state.script_file);
    if (is_relative(g_state.script_file))
      g_state.script_file = g_state.start_dir + g_state.script_file;
    if (g_state.change_dir) point_command_at_script(written_upper);
    g_state.backup_file = backup_name(g_state.script_file);
    g_state.mark_file = mark_name(g_state.backup_file);
    // A script named like its backup (LOGIN.BAK) could never be put back.
    if (runtime::same_file(g_state.script_file, g_state.backup_file))
      runtime::fatal_error("the script " + g_state.script_file.str() + " would be its own backup");
    if (runtime::same_file(g_state.script_file, g_state.mark_file))
      runtime::fatal_error("the script " + g_state.script_file.str() + " would be its own mark");
    recover_interrupted_run();
    if (dos::Error e = runtime::copy_file(g_state.script_file, g_state.backup_file, true);
        e != dos::kOk)
      runtime::fatal_error("unable to copy the script " + g_state.script_file.str() + " to " +
                           g_state.backup_file.str() + " (DOS error " + std::to_string(e) + ")");
  } else {
    runtime::bell();
    write_line({"Unable to find the script file ", g_state.script_file, kCrLf});
    runtime::wait_key(5);
    result = kExitMissingFile;
  }

  PrepareRunCommand();

  if (result == 0) {
    // From here on the script may stand rewritten; an abnormal stop puts it back, and
    // one that cannot (a kill, a power cut) leaves the mark for the next run.
    mark_rewritten();
    runtime::set_restore_on_stop(g_state.backup_file, g_state.script_file, g_state.mark_file);
    runtime::set_swap_image(&g_state, sizeof g_state);
    result = ProcessResponseFile(g_state.response_file);
    restore_script();
    runtime::clear_restore_on_stop();
    dos::remove(g_state.mark_file);
  }

  return_home();
  return result % 256;
}

void restore_script() {
  if (dos::Error e = runtime::copy_file(g_state.backup_file, g_state.script_file); e != dos::kOk)
    runtime::fatal_error("unable to restore the script " + g_state.script_file.str() + " from " +
                         g_state.backup_file.str() + " (DOS error " + std::to_string(e) + ")");
}

}  // namespace wizard
