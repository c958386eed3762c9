// Loading the help topic index, as every menu session does at its start, from a
// compressed database of 5 MB: the target is under 50 ms. The database is made by the
// help compiler from a generated help text with the shape of the real one (topics with
// titles, series names, links, lines of prose), so the tree and the code lengths are
// those of English text.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>

#include "corvanda/shell/help_window.h"
#include "corvanda/shell/startup.h"
#include "platform/dos/dos.h"
#include "platform/pc/machine_config.h"
#include "platform/testing/temp_drive.h"
#include "tools/helpc/compiler.h"

namespace {

constexpr size_t kDatabaseBytes = 5'000'000;

const char* const kWords[] = {
    "the", "of", "and", "to", "a", "in", "file", "is", "you", "that", "it", "for", "on",
    "menu", "with", "as", "window", "be", "at", "by", "this", "text", "or", "from", "press",
    "document", "dialog", "choose", "line", "other", "computer", "transfer", "when", "each",
    "name", "directory", "key", "help", "topic", "screen", "select", "print", "options",
    "remote", "user", "send", "files", "copy", "erase", "move", "chat", "settings", "before",
    "after", "Enter", "Esc", "Alt", "program", "resident", "memory", "the", "the", "of", "a"};

// A deterministic help text of about `bytes` characters.
std::string GeneratedText(size_t bytes) {
  std::string text = "; generated for the benchmark\n";
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  const size_t words = sizeof kWords / sizeof kWords[0];
  for (int topic = 0; text.size() < bytes; ++topic) {
    text += "<Topic" + std::to_string(topic) + ">\n";
    if (topic > 0) text += "[<<]<Topic" + std::to_string(topic - 1) + ">\n";
    text += "[>>]<Topic" + std::to_string(topic + 1) + ">\n";
    text += "Title of topic " + std::to_string(topic) + "\n";
    int lines = 8 + int(next() % 24);
    for (int l = 0; l < lines; ++l) {
      std::string line;
      while (line.size() < 50) {
        if (next() % 23 == 0)
          line += "[..see this]<Topic" + std::to_string(next() % 1000) + "> ";
        else
          line += std::string(kWords[(next() % words) * (next() % words) / words]) + " ";
      }
      text += line + "\n";
    }
  }
  return text + "<end>\n";
}

struct Database {
  qtest::TempDrive drive{"help-bench"};
  size_t size = 0;
  Database() {
    std::string hlp;
    for (size_t bytes = kDatabaseBytes * 17 / 10; hlp.size() < kDatabaseBytes; bytes += bytes / 10)
      hlp = helpc::CompileHelpText(GeneratedText(bytes));
    size = hlp.size();
    drive.write("Corvanda.hlp", hlp);
    pc::MachineConfig config;
    config.drives['C'] = drive.root;
    config.current_drive = 'C';
    dos::init(config, drive.root + "/CORVANDA");
    corvanda::Program().program_path = "C:\\CORVANDA";
  }
  ~Database() {
    if (::chdir("/") != 0) {
    }
  }
};

Database& TheDatabase() {
  static Database d;
  return d;
}

// The menu's own index load: open, tree, index, close.
void BM_LoadHelpIndex(benchmark::State& state) {
  Database& d = TheDatabase();
  for (auto _ : state) {
    corvanda::LoadHelpIndex();
    benchmark::DoNotOptimize(corvanda::Help().topics.data());
  }
  if (corvanda::Help().topics.empty()) state.SkipWithError("no topics loaded");
  state.counters["topics"] = double(corvanda::Help().topics.size());
  state.counters["MB"] = double(d.size) / 1e6;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size));
}
BENCHMARK(BM_LoadHelpIndex)->Unit(benchmark::kMillisecond);

// The same decoding one bit at a time, the tree walk the database format describes:
// what the byte steps save.
void BM_LoadHelpIndexBitWalk(benchmark::State& state) {
  Database& d = TheDatabase();
  size_t topics = 0;
  for (auto _ : state) {
    dos::Handle h;
    if (dos::open("C:\\Corvanda.hlp", dos::Access::Read, h) != dos::kOk) {
      state.SkipWithError("cannot open the database");
      break;
    }
    corvanda::HelpFileSource source(h);
    corvanda::HelpTree tree;
    corvanda::ReadHelpTree(source, tree);
    corvanda::HelpReader reader(source, &tree, tree.TextOffset());
    reader.UseBitWalk();
    topics = corvanda::LoadHelpTopics(reader).size();
  }
  state.counters["topics"] = double(topics);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.size));
}
BENCHMARK(BM_LoadHelpIndexBitWalk)->Unit(benchmark::kMillisecond);

}  // namespace
