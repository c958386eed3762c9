// Runs a diagnostics program as a user would: the real binary, headless, on a virtual
// clock, with a machine file made for the test; its output, status and screen log back.
#pragma once
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace diagnostics_test {

// The [machine] section every test machine starts with.
inline const std::string kHeadless = "[machine]\nclock = virtual\ndisplay = headless\n";

struct Run {
  int status = -1;
  std::string out, err, log;
  std::string machine_file;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// `machine` is the whole machine file but its [log] section, which is added.
inline Run run_binary(const std::string& program, const std::string& machine) {
  char tmpl[] = "/tmp/diagnostics-test-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  Run r;
  r.machine_file = dir + "/machine.ini";
  std::ofstream(r.machine_file) << machine << "[log]\nscreen = screen.log\nattributes = yes\n";
  const std::string path = std::string(QUENDAL_BIN) + "/" + program;
  std::vector<std::string> env_strings = {"QUENDAL_MACHINE=" + r.machine_file, "PATH=/usr/bin:/bin",
                                          "HOME=" + dir, "TERM=dumb"};
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string arg0 = path;
  char* argv[] = {arg0.data(), nullptr};
  const std::string out_path = dir + "/stdout", err_path = dir + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = slurp(out_path);
  r.err = slurp(err_path);
  r.log = slurp(dir + "/screen.log");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return r;
}

// The rows of the last screen (or, with `attributes`, its attribute rows) in a log.
inline std::vector<std::string> last_screen(const std::string& log, bool attributes = false) {
  const std::string mark = attributes ? "=== attributes " : "=== screen ";
  size_t at = log.rfind(mark);
  std::vector<std::string> rows;
  if (at == std::string::npos) return rows;
  std::istringstream in(log.substr(at));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line) && line.rfind("===", 0) != 0) rows.push_back(line);
  return rows;
}

}  // namespace diagnostics_test
