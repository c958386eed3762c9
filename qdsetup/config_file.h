// The host program's text configuration file (".QD"), written on request (menu
// letter H) so that it matches the settings being stored into the programs.
#pragma once
#include <string>
#include <vector>

#include "qdsetup/settings.h"

namespace qdsetup {

// The file's 35 lines, without line ends, for the settings in `host`.
std::vector<std::string> configuration_lines(const HostSettingsBlock& host);
// Menu letter H: asks for the name, the overwrite question, writes the file.
void write_configuration_file(const HostSettingsBlock& host);

}  // namespace qdsetup
