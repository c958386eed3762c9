// Directory and file lists for dialogs, path completion, and directory searches that
// ask the user what to do about a drive error.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "platform/toolkit/dialog.h"

namespace tk {

// What a list is filled with: the plain names of the files matching the
// specification, or "[%c:]" per drive and "[%s]" per subdirectory.
enum class ListKind : uint8_t { Files, Directories };

// Fills the list `list_id` of the dialog from a search specification ("C:\DATA\*.TXT",
// "*.*", "..\", "D:"): changes the current drive and directory to the ones it names
// and, when path_id is not 0, sets that control's text to the current drive and
// directory ending in a backslash. False (lists unchanged) when the drive or
// directory cannot be read and the user gave up in the critical-error box, or when
// the directory does not exist.
bool fill_directory_list(Dialog& dialog, std::string_view spec, uint16_t list_id,
                         uint16_t path_id, ListKind kind);

// Completes a file argument against the current drive and directory: the absolute
// directory part (ending in a backslash) and the absolute search pattern.
bool complete_path(std::string_view argument, std::string& directory, std::string& pattern);

// Errors that a PC would have reported through the critical-error handler (drive not
// ready, read fault, general failure).
bool is_critical_error(dos::Error error);
// dos::find_first, asking "Error accessing drive " on a critical error: OK repeats the
// search, Cancel gives up (the error is returned).
dos::Error find_first_asking(std::string_view spec, uint8_t attributes, dos::FindData& data);

}  // namespace tk
