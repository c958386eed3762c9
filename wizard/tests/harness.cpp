#include "harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace wizard_test {

namespace fs = std::filesystem;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Records its arguments, its working directory and every file argument's text, then
// ends as that text asks: "RC<n>" returns n, "SIGNAL" ends itself with SIGINT,
// "TERMPARENT"/"HUPPARENT"/"INTPARENT" signal the runner, "DROPSWAP" deletes the
// runner's swap files, "LISTSWAP" records them.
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
      ls @ROOT@ @ROOT@/TMP 2>/dev/null | grep SWAP | sed 's/^/swap:/'
    fi
  done
  printf -- '--\n'
} >> "$log"
for a in "$@"; do
  [ -f "$a" ] || continue
  if grep -q DROPSWAP "$a"; then rm -f @ROOT@/SWAP*.TMP @ROOT@/TMP/SWAP*.TMP; fi
  grep -q TERMPARENT "$a" && kill -TERM $PPID
  grep -q HUPPARENT "$a" && kill -HUP $PPID
  grep -q INTPARENT "$a" && kill -INT $PPID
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

Drive::Drive() {
  char tmpl[] = "/tmp/wizard-test-XXXXXX";
  dir_ = mkdtemp(tmpl);
  root = dir_ + "/c";
  fs::create_directories(root + "/WORK");
  std::ofstream(dir_ + "/machine.ini") << "[machine]\nclock = virtual\ndisplay = headless\n"
                                       << "[drives]\nC = " << root << "\ncurrent = C\n";
}

Drive::~Drive() {
  std::error_code ec;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(dir_, ec);
}

std::string Drive::host(const std::string& rel) const { return root + "/" + rel; }

void Drive::write(const std::string& rel, const std::string& bytes) const {
  fs::create_directories(fs::path(host(rel)).parent_path());
  std::ofstream(host(rel), std::ios::binary) << bytes;
}

std::string Drive::read(const std::string& rel) const { return slurp(host(rel)); }

bool Drive::exists(const std::string& rel) const { return fs::exists(host(rel)); }

void Drive::mkdir(const std::string& rel) const { fs::create_directories(host(rel)); }

void Drive::install_stand_in(const std::string& rel) const {
  std::string text = kStandIn;
  replace_all(text, "@LOG@", dir_ + "/runs.log");
  replace_all(text, "@ROOT@", root);
  write(rel, text);
  chmod(host(rel).c_str(), 0755);
}

std::vector<std::string> Drive::runs() const {
  std::vector<std::string> out;
  std::string log = slurp(dir_ + "/runs.log"), current;
  std::istringstream in(log);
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

Result Drive::run(const std::vector<std::string>& args, const std::string& cwd,
                  const std::map<std::string, std::string>& env,
                  const std::string& keys) const {
  std::map<std::string, std::string> vars = {
      {"QUENDAL_MACHINE", dir_ + "/machine.ini"},
      {"QUENDAL_SCREEN_LOG", ""},
      {"QUENDAL_KEYS", ""},
      {"PATH", "/usr/bin:/bin"},
      {"SHELL", "/bin/sh"},
      {"HOME", dir_},
  };
  if (!keys.empty()) {
    std::ofstream(dir_ + "/keys.txt") << keys;
    vars["QUENDAL_KEYS"] = dir_ + "/keys.txt";
  }
  for (const auto& [k, v] : env) vars[k] = v;
  std::vector<std::string> env_strings;
  for (const auto& [k, v] : vars) env_strings.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string program = std::string(QUENDAL_BIN) + "/wizard";
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  const std::string out_path = dir_ + "/stdout", err_path = dir_ + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, host(cwd).c_str());
  Result r;
  pid_t pid;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  return r;
}

}  // namespace wizard_test
