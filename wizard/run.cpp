// The program's command line: PrepareRunCommand and SearchPath.
#include "wizard/wizard.h"

namespace wizard {

using runtime::cut;
using runtime::file_exists;
using runtime::trim;

namespace {
// Limit for names, candidates and PATH itself: directories beyond the first 128 characters of PATH
// are not searched.
constexpr size_t kPathText = 128;
}

// A bare name is looked for in the current directory, then beside the wizard program, then along
// PATH in order. Empty text means it was not found.
Text SearchPath(std::string_view given) {
  const Text name = cut(given, kPathText);
  if (file_exists(name)) {
    bool slash = runtime::contains(name, "\\"), colon = runtime::contains(name, ":");
    if (!slash && !colon) return Text(runtime::join_path(runtime::current_directory_text(), name));
    if (!slash) return name;
  } else {
    Text beside = cut(own_directory() + name, kPathText);
    if (file_exists(beside)) return beside;
  }
  const Text path = cut(dos::getenv("PATH").value_or(""), kPathText);
  if (trim(path).empty()) {
    // Without a PATH, the current directory of the current drive.
    Text here = cut(runtime::join_path(runtime::current_directory_text().view().substr(2), name),
                    kPathText);
    return file_exists(here) ? here : Text();
  }
  for (const auto& dir : runtime::path_directories(path)) {
    Text candidate = cut(runtime::join_path(cut(dir, kPathText), name), kPathText);
    if (file_exists(candidate)) return candidate;
  }
  return Text();
}

Text QuotedPath(const Text& path) {
  return runtime::contains(path, " ") ? Text("\"") + path + "\"" : path;
}

void PrepareRunCommand() {
  std::string_view command = g_state.run_command.view();
  const Text given = trim(command.substr(0, command.find(' ')));
  Text word = given;
  if (!runtime::contains(word, ".")) {
    if (file_exists(word + ".EXE")) word = word + ".EXE";
    else if (file_exists(word + ".BAT")) word = word + ".BAT";
  }
  if (file_exists(word)) {
    if (!is_relative(word)) return;
    if (!runtime::contains(g_state.start_dir, " ")) {
      g_state.run_command = g_state.start_dir + g_state.run_command;
    } else {
      // Quotes go around the program path alone; the arguments, with their leading blank, follow
      // unchanged.
      size_t blank = command.find(' ');
      g_state.run_command =
          QuotedPath(g_state.start_dir + given) + (blank == std::string_view::npos ? "" : command.substr(blank));
    }
    return;
  }
  Text found = SearchPath(g_state.run_command);
  if (file_exists(found)) g_state.run_command = QuotedPath(found);
}

}  // namespace wizard
