// Reading the settings from the package's program files at start and writing them back
// on Save: the host block and INT operand of REZOZO.EXE, the trailers of the others.
#pragma once
#include <string>

#include "qdsetup/settings.h"

namespace qdsetup {

inline constexpr const char* kHostProgram = "REZOZO.EXE";
inline constexpr const char* kDialler = "VERUDE.EXE";
// The trailer programs in the order Save updates them, the dialler first.
inline constexpr const char* kTrailerPrograms[] = {"VERUDE.EXE", "DEVOZU.EXE",   "VEZUDO.EXE",
                                                   "ROREZI.EXE", "VOZAVIVU.EXE", "DIVORI.EXE",
                                                   "VOZAVI.EXE"};

// Opens REZOZO.EXE, locates and checks the block and the INT instruction, reads the
// dialler's trailer. False after a notice when REZOZO.EXE cannot be used.
bool load_host_settings();
// Writes REZOZO.EXE (block, INT operand, its date and time) and then every trailer; a
// file that cannot be written gets a notice and sets `write_failed`.
void save_all_settings();
// One trailer: the serial settings of `host`, and for the dialler `dial_format`
// (nullptr for the others).
void update_program_trailer(const std::string& name, const HostSettingsBlock& host,
                            const std::string* dial_format);
// Closes REZOZO.EXE without writing.
void abandon();

}  // namespace qdsetup
