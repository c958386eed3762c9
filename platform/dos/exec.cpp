// Program execution: host executables named by DOS paths, batch files and command
// interpreter lines through the host shell.
//
// A program file gets an argument vector made from the DOS command tail; no shell sees
// it. Only when the program asked for the interpreter (COMSPEC, or a batch file) does
// /bin/sh run, and then every word of the line reaches it quoted: the line's pipes and
// redirections (| < > >>) keep their meaning, nothing else in it is shell syntax, and a
// redirection to a device name (PRN, LPT1, NUL ...) reaches the machine's device.
// Batch files are plain command lists: each line as an interpreter line, %0-%9 their
// parameters, ECHO and CALL as DOS has them, a few internal commands (CD, DEL, TYPE,
// COPY ...) as their host counterparts; REM, labels and ECHO OFF are dropped. There is
// no GOTO, IF or FOR.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/dos/dos_internal.h"
#include "platform/dos/spawn_internal.h"
#include "platform/pc/bios.h"
#include "platform/pc/machine.h"

namespace dos {
namespace {

using namespace detail;

bool ends_with_ext(std::string_view name, std::string_view ext) {
  return name.size() >= ext.size() && iequal(name.substr(name.size() - ext.size()), ext);
}

std::string last_component(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Words of a DOS command tail: blanks and tabs separate, double quotes group (and go).
std::vector<std::string> split_tail(std::string_view tail) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : tail) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

// A drive-letter path inside a word ("C:\WORK\A.TXT", "@C:\X\T.TEL", "/O=D:\OUT") becomes
// the host path; words naming no mapped drive stay as they are.
std::string translate_word(const std::string& word) {
  for (size_t i = 0; i + 1 < word.size(); ++i) {
    if (word[i + 1] != ':' || !std::isalpha(static_cast<unsigned char>(word[i]))) continue;
    if (i > 0 && std::isalnum(static_cast<unsigned char>(word[i - 1]))) continue;
    // Only "X:\...", "X:/..." or a bare "X:" are paths; "/C:3" stays an option.
    if (i + 2 < word.size() && word[i + 2] != '\\' && word[i + 2] != '/') continue;
    int drive = std::toupper(static_cast<unsigned char>(word[i])) - 'A';
    if (!drive_exists(drive)) continue;
    std::string host;
    bool exists = false;
    if (resolve_file(word.substr(i), host, exists) != kOk) return word;
    return word.substr(0, i) + host;
  }
  return word;
}

std::string shell_quote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

bool regular_file(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string existing_host(const std::string& dos) {
  std::string host;
  bool exists = false;
  if (resolve_file(dos, host, exists) == kOk && exists && regular_file(host)) return host;
  return "";
}

// The first word of an interpreter line, found as COMMAND.COM finds it: as given, then
// with .COM, .EXE and .BAT, in the current directory and then along PATH.
std::string lookup_command(const std::string& word) {
  auto try_dir = [&](const std::string& prefix) -> std::string {
    for (const char* ext : {"", ".COM", ".EXE", ".BAT"}) {
      std::string h = existing_host(prefix + word + ext);
      if (!h.empty()) return h;
    }
    if (ends_with_ext(word, ".EXE") || ends_with_ext(word, ".COM"))
      return existing_host(prefix + word.substr(0, word.size() - 4));  // a host program
    return "";
  };
  if (word.find_first_of("\\/:") != std::string::npos) return try_dir("");
  if (std::string h = try_dir(""); !h.empty()) return h;
  std::string path = getenv("PATH").value_or("");
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find(';', i);
    if (j == std::string::npos) j = path.size();
    std::string dir = path.substr(i, j - i);
    i = j + 1;
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.pop_back();
    size_t b = dir.find_first_not_of(" \t");
    if (b == std::string::npos) continue;
    dir = dir.substr(b);
    if (dir.back() != '\\') dir += '\\';
    if (std::string h = try_dir(dir); !h.empty()) return h;
  }
  return "";
}

// One word of a batch or interpreter line for the shell: quoted, with %0-%9 standing
// for the batch file's parameters.
std::string shell_word(const std::string& word, bool batch) {
  if (!batch) return shell_quote(word);
  std::string out, lit;
  for (size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '%' && i + 1 < word.size() && std::isdigit(static_cast<unsigned char>(word[i + 1]))) {
      if (!lit.empty()) out += shell_quote(lit);
      lit.clear();
      out += "\"${" + std::string(1, word[i + 1]) + "}\"";
      ++i;
    } else if (word[i] == '%' && i + 1 < word.size() && word[i + 1] == '%') {
      lit += '%';
      ++i;
    } else {
      lit += word[i];
    }
  }
  if (!lit.empty() || out.empty()) out += shell_quote(lit);
  return out;
}

std::string batch_script(const std::string& host);

// DOS commands the host shell knows under another name.
const char* internal_command(const std::string& word) {
  static const std::pair<const char*, const char*> kInternal[] = {
      {"CD", "cd"},     {"CHDIR", "cd"}, {"DEL", "rm -f --"}, {"ERASE", "rm -f --"},
      {"TYPE", "cat --"}, {"COPY", "cp --"}, {"EXIT", "exit"}, {"CLS", "clear"},
      {"MD", "mkdir --"}, {"MKDIR", "mkdir --"}, {"RD", "rmdir --"}, {"RMDIR", "rmdir --"}};
  for (const auto& [dos_name, host] : kInternal)
    if (iequal(word, dos_name)) return host;
  return nullptr;
}

// ECHO at `pos` of the line (after an optional @): the length of the word, else 0.
size_t echo_at(std::string_view line, size_t pos) {
  if (pos < line.size() && line[pos] == '@') ++pos;
  if (line.size() - pos < 4 || !iequal(line.substr(pos, 4), "ECHO")) return 0;
  if (pos + 4 < line.size() && line[pos + 4] != ' ' && line[pos + 4] != '\t' &&
      line[pos + 4] != '.')
    return 0;
  return pos + 4;
}

// A redirection for the shell. A device name is the machine's device, as DOS opens it:
// a host path is appended to, a "| command" takes the output through a pipe after the
// command (`printer`), and a device with nothing behind it names a file that cannot be
// made, so the shell refuses the line instead of writing a file called PRN.
std::string redirection(const std::string& op, const std::string& word, bool batch,
                        std::string& printer) {
  std::string device = device_name(word);
  if (device.empty()) return " " + op + " " + shell_word(translate_word(word), batch);
  std::string where = device_target(device);
  if (op != "<" && !where.empty() && where[0] == '|') {
    printer = where.substr(1);
    return "";
  }
  if (where.empty() || where[0] == '|') where = "/dev/null/" + device;
  return " " + std::string(op == ">" ? ">>" : op) + " " + shell_quote(where);
}

// One DOS command line as a shell command line.
std::string translate_line(std::string_view line, bool batch, bool* one_program = nullptr) {
  std::string out;
  bool operators = false, program = false;
  bool command_start = true;
  std::string pending_op;  // a redirection waiting for its target
  std::string printer;     // a "| command" device the current command writes to
  auto end_command = [&] {
    if (!printer.empty()) out += " | /bin/sh -c " + shell_quote(printer) + " >/dev/null";
    printer.clear();
  };
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '|' || c == '<' || c == '>') {
      std::string op(1, c);
      if (c == '>' && i + 1 < line.size() && line[i + 1] == '>') op = ">>";
      i += op.size();
      if (!pending_op.empty()) out += " " + pending_op;  // no target: the shell says so
      pending_op.clear();
      if (c == '|') {
        end_command();
        out += " | ";
        command_start = true;
      } else {
        pending_op = op;
      }
      operators = true;
      continue;
    }
    if (command_start && pending_op.empty()) {
      if (size_t end = echo_at(line, i)) {
        // ECHO prints the rest of its line as it stands (up to a redirection), CR LF.
        size_t stop = line.find_first_of("<>|", end);
        if (stop == std::string_view::npos) stop = line.size();
        std::string text(line.substr(end, stop - end));
        if (!text.empty()) text.erase(0, 1);  // the blank or dot after ECHO
        out += "printf '%s\\r\\n' " + shell_word(text, batch);
        i = stop;
        command_start = false;
        continue;
      }
    }
    std::string word;
    bool quoted = false;
    while (i < line.size()) {
      char d = line[i];
      if (d == '"') {
        quoted = !quoted;
      } else if (!quoted && (d == ' ' || d == '\t' || d == '|' || d == '<' || d == '>')) {
        break;
      } else {
        word += d;
      }
      ++i;
    }
    if (!pending_op.empty()) {
      out += redirection(pending_op, word, batch, printer);
      pending_op.clear();
      continue;
    }
    if (command_start) {
      if (!word.empty() && word[0] == '@') word.erase(0, 1);
      if (iequal(word, "CALL")) continue;  // the next word is the command
      command_start = false;
      std::string host = word.find('%') == std::string::npos ? lookup_command(word) : "";
      if (!host.empty() && ends_with_ext(host, ".BAT")) {
        out += "/bin/sh -c " + shell_quote(batch_script(host)) + " " +
               shell_quote(dos_path_of_host(host).value_or(host));
      } else if (!host.empty()) {
        out += shell_quote(host);
        program = true;
      } else if (const char* internal = internal_command(word)) {
        out += internal;
      } else {
        out += shell_word(translate_word(word), batch);
      }
      continue;
    }
    out += " " + shell_word(translate_word(word), batch);
  }
  if (!pending_op.empty()) out += " " + pending_op;
  end_command();
  if (one_program) *one_program = program && !operators;
  return out;
}

// A batch file as a shell script: its lines translated one by one (ECHO OFF, REM and
// labels dropped), ending where DOS ends a text file (Ctrl-Z).
std::string batch_script(const std::string& host) {
  // Batch files that call each other are translated into one script, so a batch file
  // that calls itself must end somewhere: it fails at that depth instead.
  static int depth = 0;
  constexpr int kMaxDepth = 8;
  if (depth >= kMaxDepth)
    return "printf '%s\\n' " + shell_quote("batch files nested too deeply: " + host) +
           " >&2; exit 1\n";
  struct Nested {
    Nested() { ++depth; }
    ~Nested() { --depth; }
  } nested;
  std::ifstream in(host, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  if (size_t z = text.find('\x1A'); z != std::string::npos) text.resize(z);
  std::string script;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t b = line.find_first_not_of(" \t@");
    if (b == std::string::npos) continue;
    std::string_view body = std::string_view(line).substr(b);
    std::string head = upper(body.substr(0, body.find_first_of(" \t")));
    if (head == "REM" || body[0] == ':') continue;
    if (iequal(body, "ECHO OFF") || iequal(body, "ECHO ON")) continue;
    script += translate_line(body, true) + "\n";
  }
  return script;
}

Error start_error(int err) {
  switch (err) {
    case ENOENT: case ENOTDIR: return kFileNotFound;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: return kAccessDenied;
    case ENOEXEC: return kInvalidFormat;
    case ENOMEM: case E2BIG: return kInsufficientMemory;
    default: return kGeneralFailure;
  }
}

bool g_own_group = false;
// The running child's group and the terminal it holds (-1: none), for
// end_running_program.
volatile sig_atomic_t g_running_group = 0;
volatile sig_atomic_t g_running_terminal = -1;

// The controlling terminal, or -1 when there is none.
int controlling_terminal() { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); }

bool holds_foreground(int terminal) { return terminal >= 0 && ::tcgetpgrp(terminal) == ::getpgrp(); }

// Async-signal-safe. SIGTTOU is held back: this program is in the background meanwhile.
void give_terminal(int fd, pid_t group) {
  if (fd < 0) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &block, &old);
  ::tcsetpgrp(fd, group);
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

// Waits for the child in its own group. Under job control (a controlling terminal), a
// stop of the child (Ctrl-Z, or reading the terminal from the background) stops this
// program's job as well; when the job goes on, so does the child, with the terminal's
// foreground when the job has it.
// `handed`: whether the child's group holds the foreground (it is given back after).
void wait_for_child(pid_t pid, int terminal, bool& handed, int& status) {
  const int options = terminal >= 0 ? WUNTRACED : 0;
  for (;;) {
    if (::waitpid(pid, &status, options) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (!WIFSTOPPED(status)) return;
    if (handed) give_terminal(terminal, ::getpgrp());
    ::kill(0, SIGTSTP);
    handed = holds_foreground(terminal);
    g_running_terminal = handed ? terminal : -1;
    if (handed) give_terminal(terminal, pid);
    ::kill(-pid, SIGCONT);
  }
}

// Runs a child to its end, as system(3) does: SIGINT and SIGQUIT ignored meanwhile
// (Ctrl-C at the terminal ends the child, not this program).
Error run_child(const std::vector<std::string>& argv, uint16_t& exit_value) {
  struct sigaction ignore {}, old_int, old_quit;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  pid_t pid = -1;
  int err = 0;
  int status = 0;
  {
    pc::TerminalLease lease;
    const int terminal = g_own_group ? controlling_terminal() : -1;
    ChildIo io;
    io.own_group = g_own_group;
    if (holds_foreground(terminal)) io.terminal_fd = terminal;
    err = spawn_child(argv, io, pid);
    bool handed = err == 0 && io.terminal_fd >= 0;
    if (err == 0 && io.own_group) {
      g_running_terminal = handed ? terminal : -1;
      g_running_group = pid;
      wait_for_child(pid, terminal, handed, status);
      g_running_group = 0;
      g_running_terminal = -1;
    } else if (err == 0) {
      while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    if (handed) give_terminal(terminal, ::getpgrp());
    if (terminal >= 0) ::close(terminal);
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  if (err != 0) return start_error(err);
  if (WIFSIGNALED(status))
    exit_value = 0x0100;
  else
    exit_value = static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
  return kOk;
}

bool is_interpreter(std::string_view program) {
  std::string name = upper(last_component(program));
  if (name == "COMMAND.COM" || name == "COMMAND") return true;
  auto comspec = getenv("COMSPEC");
  if (!comspec) return false;
  // The two are compared as DOS paths first; only the same path is looked up on disk,
  // so running any other program never searches the interpreter's directory.
  DosPath a, b;
  if (parse_path(program, a) != kOk || parse_path(*comspec, b) != kOk) return false;
  if (dos_form(a.drive, a.parts) != dos_form(b.drive, b.parts)) return false;
  std::string full;
  return full_path(program, full) == kOk;
}

}  // namespace

void run_programs_in_own_group() { g_own_group = true; }

void end_running_program(int sig) {
  const pid_t group = g_running_group;
  if (group <= 0) return;
  const int saved_errno = errno;
  ::kill(-group, sig);
  ::kill(-group, SIGCONT);  // a stopped program would not see it
  int status = 0;
  while (::waitpid(group, &status, 0) < 0 && errno == EINTR) {
  }
  give_terminal(g_running_terminal, ::getpgrp());
  g_running_group = 0;
  errno = saved_errno;
}

Error exec(std::string_view program, std::string_view tail, uint16_t& exit_value) {
  exit_value = 0;
  if (is_interpreter(program)) {
    std::string_view t = tail;
    while (!t.empty() && (t[0] == ' ' || t[0] == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == '\r' || t.back() == '\n')) t.remove_suffix(1);
    if (t.empty()) return run_child({host_shell()}, exit_value);  // an interactive shell
    if (t.size() >= 2 && t[0] == '/' && (t[1] == 'C' || t[1] == 'c')) t.remove_prefix(2);
    // One program alone replaces the shell, so its end (a signal too) is what we see.
    bool one_program = false;
    std::string command = translate_line(t, false, &one_program);
    return run_child({"/bin/sh", "-c", (one_program ? "exec " : "") + command}, exit_value);
  }
  std::string host;
  bool exists = false;
  if (Error e = resolve_file(program, host, exists)) return e;
  if (!exists && (ends_with_ext(program, ".EXE") || ends_with_ext(program, ".COM"))) {
    // A host program keeps its name without the DOS extension.
    std::string bare(program.substr(0, program.size() - 4));
    std::string h;
    bool e2 = false;
    if (resolve_file(bare, h, e2) == kOk && e2) {
      host = h;
      exists = true;
    }
  }
  if (!exists) return kFileNotFound;
  struct stat st;
  if (::stat(host.c_str(), &st) != 0) return kFileNotFound;
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  std::vector<std::string> words = split_tail(tail);
  if (ends_with_ext(host, ".BAT")) {
    std::vector<std::string> argv = {"/bin/sh", "-c", batch_script(host),
                                     std::string(program)};
    for (const auto& w : words) argv.push_back(translate_word(w));
    return run_child(argv, exit_value);
  }
  std::vector<std::string> argv = {host};
  for (const auto& w : words) argv.push_back(translate_word(w));
  return run_child(argv, exit_value);
}

}  // namespace dos
