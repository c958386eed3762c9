#include "harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace corvanda_test {

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Characters of a UTF-8 row, one string per screen cell.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> out;
  for (size_t i = 0; i < row.size();) {
    unsigned char c = row[i];
    size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(row.substr(i, n));
    i += n;
  }
  return out;
}

void ParseLog(const std::string& text, Result& r) {
  std::istringstream in(text);
  Screen* current = nullptr;
  bool in_attrs = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("=== screen", 0) == 0) {
      r.screens.push_back({});
      current = &r.screens.back();
      current->header = line;
      in_attrs = false;
      r.events.push_back("screen");
    } else if (line.rfind("=== attributes", 0) == 0) {
      in_attrs = true;
    } else if (line.rfind("=== ", 0) == 0) {
      current = nullptr;
      r.events.push_back(line.substr(4));
    } else if (current) {
      (in_attrs ? current->attrs : current->rows).push_back(line);
    }
  }
}

}  // namespace

std::string Utf8(const std::string& cp437) {
  // Only the box-drawing and shade characters the menu draws.
  static const std::pair<unsigned char, const char*> table[] = {
      {0xDA, "┌"}, {0xC4, "─"}, {0xBF, "┐"}, {0xB3, "│"}, {0xC0, "└"}, {0xD9, "┘"},
      {0xB0, "░"}};
  std::string out;
  for (unsigned char c : cp437) {
    bool done = false;
    for (auto& [code, text] : table)
      if (c == code) {
        out += text;
        done = true;
      }
    if (!done) out += char(c);
  }
  return out;
}

bool Screen::contains(const std::string& text) const { return find(text) >= 0; }

int Screen::find(const std::string& text, int* col) const {
  for (size_t row = 0; row < rows.size(); ++row) {
    size_t at = rows[row].find(text);
    if (at == std::string::npos) continue;
    if (col) *col = int(Cells(rows[row].substr(0, at)).size());
    return int(row);
  }
  return -1;
}

uint8_t Screen::attr(int col, int row) const {
  if (row < 0 || size_t(row) >= attrs.size()) return 0;
  return uint8_t(std::stoi(attrs[size_t(row)].substr(size_t(col) * 2, 2), nullptr, 16));
}

const Screen* Result::first_with(const std::string& text) const {
  for (const Screen& s : screens)
    if (s.contains(text)) return &s;
  return nullptr;
}

int Result::beeps() const {
  int n = 0;
  for (const auto& e : events) n += e == "beep";
  return n;
}

Drive::Drive() {
  char tmpl[] = "/tmp/corvanda-test-XXXXXX";
  dir_ = mkdtemp(tmpl);
  root = dir_ + "/c";
  fs::create_directories(root + "/MENU");
  fs::copy_file(std::string(QUENDAL_BIN) + "/corvanda", root + "/MENU/CORVANDA");
  fs::permissions(root + "/MENU/CORVANDA", fs::perms::owner_all, fs::perm_options::add);
}

Drive::~Drive() {
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string Drive::host(const std::string& rel) const { return root + "/" + rel; }

void Drive::write(const std::string& rel, const std::string& bytes) const {
  fs::create_directories(fs::path(host(rel)).parent_path());
  std::ofstream(host(rel), std::ios::binary) << bytes;
}

std::string Drive::read(const std::string& rel) const { return Slurp(host(rel)); }
bool Drive::exists(const std::string& rel) const { return fs::exists(host(rel)); }
void Drive::mkdir(const std::string& rel) const { fs::create_directories(host(rel)); }

Result Drive::run(const std::string& keys, const std::vector<std::string>& args,
                  const Machine& m, const std::string& cwd) const {
  std::ofstream machine(dir_ + "/machine.ini");
  machine << "[machine]\nadapter = " << m.adapter << "\nvideo_mode = " << m.video_mode
          << "\nrows = " << m.rows << "\nclock = virtual\ndisplay = headless\n"
          << "popup_service = " << (m.popup_service ? "yes" : "no") << "\n"
          << "[drives]\nC = " << root << "\ncurrent = C\n"
          << "[keyboard]\nscript = keys.txt\n"
          << "[log]\nscreen = screen.log\nattributes = " << (m.attributes ? "yes" : "no") << "\n";
  if (!m.screen_text.empty()) {
    std::ofstream(dir_ + "/screen.txt") << m.screen_text;
    machine << "[screen]\ntext = screen.txt\n";
  }
  machine.close();
  std::ofstream(dir_ + "/keys.txt") << keys;
  fs::remove(dir_ + "/screen.log");

  std::vector<std::string> env_strings = {
      "QUENDAL_MACHINE=" + dir_ + "/machine.ini", "PATH=/usr/bin:/bin", "HOME=" + dir_,
      "SHELL=/bin/sh", "COMSPEC=/bin/true"};
  std::vector<char*> envp;
  for (auto& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string program = root + "/MENU/CORVANDA";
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
  r.out = Slurp(out_path);
  r.err = Slurp(err_path);
  ParseLog(Slurp(dir_ + "/screen.log"), r);
  return r;
}

}  // namespace corvanda_test
