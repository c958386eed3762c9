/*
 * Splits DOS paths and rebuilds the name a file dialog returns, working on the strings alone,
 * without asking the disk whether anything exists.
 */
#include "corvanda/remote/file_names.h"

namespace corvanda {

void StripPath(std::string& path) { path = NamePart(path); }

std::string NamePart(std::string_view path) {
  size_t cut = path.find_last_of("\\:");
  if (cut == std::string_view::npos) return std::string(path);
  // With a separator last nothing follows the cut, so "C:\DOS\" gives an empty name.
  return std::string(path.substr(cut + 1));
}

bool IsIncompleteName(std::string_view name) {
  if (name.empty()) return true;
  if (name.find_first_of("?*") != std::string_view::npos) return true;
  char last = name.back();
  return last == ':' || last == '\\';
}

std::string ComposeDialogOutput(std::string_view saved_directory,
                                std::string_view current_directory,
                                std::string_view dialog_result, bool go) {
  if (current_directory == saved_directory) return std::string(dialog_result);
  bool own_drive = dialog_result.size() >= 2 && dialog_result[1] == ':';
  // A name typed with its drive names its file wherever the user went.
  if (own_drive && !go) return std::string(dialog_result);
  std::string out(current_directory);
  // A root such as "C:\" already ends in its backslash: "C:\" and "A.TXT" give "C:\A.TXT",
  // "C:\DOS" and "A.TXT" give "C:\DOS\A.TXT".
  if (out.empty() || out.back() != '\\') out += '\\';
  // Only GO gets here with a drive in the result; the directory goes out with its closing
  // backslash.
  if (own_drive) return out;
  return out + std::string(dialog_result);
}

}  // namespace corvanda
