// Name rules of the file selection dialog, apart from the dialog so the transfer
// requests share them.
#pragma once
#include <string>
#include <string_view>

namespace corvanda {

// The part of a path after its drive colon and its last backslash, in place.
void StripPath(std::string& path);
// The same part, as a copy.
std::string NamePart(std::string_view path);

// A name that cannot be opened as it stands: empty, wildcards, or ending in a colon or
// backslash (a drive or a directory).
bool IsIncompleteName(std::string_view name);

// The name an accepted dialog produces, from where the user navigated: the dialog's
// result as it is when the current directory did not change; otherwise the current
// directory, one backslash, and the result. A result that carries its own drive is
// left out after GO (the directory gone to is the answer) and stands alone after OK.
std::string ComposeDialogOutput(std::string_view saved_directory,
                                std::string_view current_directory,
                                std::string_view dialog_result, bool go);

}  // namespace corvanda
