#include "harness.h"

#include <sys/stat.h>

#include <sstream>

namespace wizard_test {

namespace {

// Records its arguments, its working directory and every file argument's text, then
// ends as that text asks: "RC<n>" returns n, "SIGNAL" ends itself with SIGINT,
// "DROPHOME" removes the directories WORK and QD,
// "TERMPARENT"/"HUPPARENT"/"INTPARENT"/"KILLPARENT" signal the runner, "TERMSTAY"/
// "HUPSTAY" too but then wait, recording the signal and the script when it arrives,
// "READY" says so on standard output and waits for up to 10 s (saying "continued"
// after a stop), "FILLDISK"
// lets no file of the runner grow past 64 bytes from then on, "DROPSWAP" deletes the
// runner's swap files, "LISTSWAP" records them (as paths from the root of C:).
constexpr const char* kStandIn = R"SH(#!/bin/sh
log='@LOG@'
{
  printf 'args:%s\n' "$*"
  printf 'cwd:%s\n' "$(pwd)"
  for a in "$@"; do
    if [ -f "$a" ]; then printf 'script:\n'; tr -d '\r' < "$a"; fi
  done
  for a in "$@"; do
    if [ -f "$a" ] && grep -q LISTSWAP "$a"; then
      (cd @ROOT@ && ls SWAP*.TMP TMP/SWAP*.TMP 2>/dev/null) | sed 's/^/swap:/'
    fi
  done
  printf -- '--\n'
} >> "$log"
for a in "$@"; do
  [ -f "$a" ] || continue
  if grep -q DROPSWAP "$a"; then rm -f @ROOT@/SWAP*.TMP @ROOT@/TMP/SWAP*.TMP; fi
  if grep -q DROPHOME "$a"; then rm -rf @ROOT@/WORK @ROOT@/QD; fi
  grep -q TERMPARENT "$a" && kill -TERM $PPID
  grep -q HUPPARENT "$a" && kill -HUP $PPID
  grep -q INTPARENT "$a" && kill -INT $PPID
  grep -q FILLDISK "$a" && prlimit --pid $PPID --fsize=64:
  grep -q KILLPARENT "$a" && kill -KILL $PPID
  for sig in TERM HUP; do
    if grep -q ${sig}STAY "$a"; then
      trap "{ printf 'got %s\n' $sig; tr -d '\r' < '$a'; } >> '$log'; exit 9" $sig
      kill -$sig $PPID
      sleep 10 & wait $!
    fi
  done
  if grep -q READY "$a"; then
    trap 'printf "continued\n"' CONT
    trap 'kill $pause; trap - INT; kill -INT $$' INT
    sleep 10 & pause=$!
    printf 'ready\n'
    while kill -0 $pause 2>/dev/null; do wait $pause; done
    printf 'waited\n' >> "$log"
  fi
  grep -q SIGNAL "$a" && kill -INT $$
  code=$(sed -n 's/.*RC\([0-9][0-9]*\).*/\1/p' "$a" | head -n 1)
  [ -n "$code" ] && exit "$code"
done
exit 0
)SH";

void replace_all(std::string& s, const std::string& what, const std::string& with) {
  for (size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += with.size())
    s.replace(p, what.size(), with);
}

}  // namespace

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

Drive::Drive() : TempDrive("wizard-test"), program_(qtest::built_program("wizard")) {
  mkdir("WORK");
  qtest::MachineFile file;
  file.drive_c = root;
  write_machine(file);
}

void Drive::install_stand_in(const std::string& rel) const {
  std::string text = kStandIn;
  replace_all(text, "@LOG@", beside("runs.log"));
  replace_all(text, "@ROOT@", root);
  write(rel, text);
  chmod(host(rel).c_str(), 0755);
}

void Drive::install_runner(const std::string& rel) {
  write(rel, qtest::read_file(program_));
  chmod(host(rel).c_str(), 0755);
  program_ = host(rel);
}

std::vector<std::string> Drive::runs() const {
  std::vector<std::string> out;
  std::string current;
  std::istringstream in(qtest::read_file(beside("runs.log")));
  for (std::string line; std::getline(in, line);) {
    if (line == "--") {
      out.push_back(current);
      current.clear();
    } else {
      current += line + "\n";
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

qtest::Command Drive::base_command(const std::string& cwd) const {
  qtest::Command c;
  c.program = program_;
  c.cwd = host(cwd);
  c.env = {{"QUENDAL_MACHINE", machine_file()}, {"QUENDAL_SCREEN_LOG", ""}, {"QUENDAL_KEYS", ""},
           {"SHELL", "/bin/sh"}, {"HOME", dir}};
  return c;
}

Result Drive::run_on_terminal(const std::vector<std::string>& command,
                              const std::vector<std::pair<std::string, std::string>>& steps,
                              const std::string& cwd) const {
  qtest::Command c = base_command(cwd);
  c.program = command.at(0);
  c.args.assign(command.begin() + 1, command.end());
  c.env["TERM"] = "dumb";
  c.env["PS1"] = "PROMPT> ";
  c.timeout_ms = 10000;
  return qtest::run_on_terminal(c, steps);
}

Result Drive::run(const std::vector<std::string>& args, const std::string& cwd,
                  const std::map<std::string, std::string>& env,
                  const std::string& keys) const {
  qtest::Command c = base_command(cwd);
  c.args = args;
  if (!keys.empty()) {
    qtest::write_file(key_script(), keys);
    c.env["QUENDAL_KEYS"] = key_script();
  }
  for (const auto& [k, v] : env) c.env[k] = v;
  c.max_file_size = max_file_size;
  if (timeout_ms > 0) c.timeout_ms = timeout_ms;
  return qtest::run_program(c);
}

}  // namespace wizard_test
