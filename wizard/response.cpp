// The per-file loop: the response file's file lines, the script exchange through
// WORK.SCR, the runs and the quit error number.
#include <string>

#include "wizard/wizard.h"

namespace wizard {

using runtime::contains;
using runtime::cut;
using runtime::trim;
using runtime::write;
using runtime::write_line;

namespace {

// A relative name, so the file is created in the directory current at that moment, which may be
// the one enter_directory just chose.
constexpr std::string_view kWorkScript = "WORK.SCR";

// Into a file line's directory: its drive first, when it names one.
bool enter_directory(std::string dir) {
  if (contains(dir, ":")) {
    // DOS numbers drives from 0 for A, so "c:\docs" gives 2.
    int drive = runtime::upper(dir.substr(0, 1))[0] - 'A';
    if (drive != dos::current_drive() && dos::set_current_drive(drive) != dos::kOk) return false;
  }
  // "C:\REPORT.TXT" and "\REPORT.TXT" mean the root.
  if (dir.empty() || dir.back() == ':') dir += '\\';
  return dos::change_directory(dir) == dos::kOk;
}

}  // namespace

// Returns 1 when the script is ready for the run and 0 when this file must be skipped. The new
// text is gathered in memory and written to WORK.SCR before the script is touched, so a failed
// read or write leaves the script as it was. Lines are trimmed, and only the first match in each
// is replaced: with dummy XX and name A.TXT, "send XX XX" becomes "send A.TXT XX".
int ExchangeDummyValue(std::string_view name) {
  const Text script = g_state.script_file;
  const Text dummy = g_state.dummy_value;
  runtime::LineReader in;
  dos::Error opened = in.open(script);
  if (opened == dos::kFileNotFound || opened == dos::kPathNotFound ||
      (opened == dos::kOk && in.size() == 0)) {
    write_line({script, " is blank or empty. "});
    runtime::bell();
    return 0;
  }
  if (opened != dos::kOk) {
    write_line({"Unable to open ", " ", script});
    return 0;
  }
  runtime::FileWriter out;
  bool failed = false;
  if (out.create(kWorkScript) != dos::kOk) {
    write_line({"Unable to open ", " ", kWorkScript});
    failed = true;
  }
  std::string rewritten;
  while (!failed && !in.at_end()) {
    Text line;
    if (!in.read(line)) {
      write_line({"Unable to read ", " from ", script});
      failed = true;
      break;
    }
    line = trim(line);
    if (!line.empty() && contains(line, dummy)) {
      size_t p = line.view().find(dummy.view());
      line = Text(line.view().substr(0, p)) + name + line.view().substr(p + dummy.size());
    }
    rewritten += line.view();
    rewritten += "\r\n";
  }
  in.close();
  if (!failed && (out.write(rewritten) != dos::kOk || out.close() != dos::kOk)) {
    write_line({"Unable to write ", kWorkScript});
    failed = true;
  }
  // After a failed write the || above has skipped its close, so the file is closed here.
  out.close();
  // A stale or partial WORK.SCR never stands in for the script.
  if (failed) return 0;
  if (dos::Error e = runtime::copy_file(kWorkScript, script); e != dos::kOk)
    runtime::fatal_error("unable to copy " + std::string(kWorkScript) + " over the script " +
                         script.str() + " (DOS error " + std::to_string(e) + ")");
  return 1;
}

// Returns the result of the last command run, not the worst: runs ending in 3 and then 0 give 0.
// If nothing ran, the result is also 0, unless the response file was empty or could not be opened
// or read.
int ProcessResponseFile(std::string_view response_name) {
  const Text response_file = response_name;
  const bool dummy_present = !trim(g_state.dummy_value).empty();
  if (runtime::file_size(response_file) == 0) {
    write_line({response_file, " is blank or empty. "});
    runtime::bell();
    runtime::wait_key(3);
    return kResponseEmpty;
  }
  runtime::LineReader reader;
  if (reader.open(response_file) != dos::kOk) {
    write_line({"Unable to open ", " ", response_file});
    return kResponseOpenFailed;
  }
  int result = 0;
  bool file_lines = true;  // lines before any header count
  while (!reader.at_end()) {
    Text line;
    if (!reader.read(line)) {
      write_line({"Unable to read ", "from ", response_file});
      result = kResponseReadFailed;
      break;
    }
    // A "[" among the first five characters makes a header. "[Transfer]" turns file lines on, and
    // another header turns them off until the next one.
    if (contains(cut(line, 5), "[")) {
      file_lines = contains(runtime::lower(cut(line, 20)), "transfer");
      continue;
    }
    if (!file_lines) continue;
    const Text entry = trim(line);
    if (entry.size() <= 1) continue;
    // "C:\DOCS\A.TXT" splits into C:\DOCS and A.TXT; without a backslash the entire entry is the
    // name.
    size_t slash = entry.view().rfind('\\');
    const bool has_dir = slash != std::string_view::npos;
    const Text name = has_dir ? trim(entry.view().substr(slash + 1)) : entry;
    if (name.empty()) continue;
    if (has_dir && g_state.change_dir && !enter_directory(std::string(entry.view().substr(0, slash)))) {
      runtime::bell(3);
      continue;
    }
    int ok = 1;
    if (dummy_present) ok = ExchangeDummyValue(name);
    if (ok != 1) continue;
    const Text command = g_state.run_command;
    result = runtime::RunCommand(command, g_state.swap_enabled);
    // Brings the dummy value back for the next file to replace, and comes before the quit check so
    // that leaving the loop also leaves the original script.
    restore_script();
    if (result == g_state.quit_number) {
      write_line({"Quit error number: ", std::to_string(result), "\r\n"});
      break;
    }
  }
  reader.close();
  return result;
}

}  // namespace wizard
