// Key scripts: the keyboard and mouse of a headless run, read from a text file of
// tokens. The whole script is checked when it is read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/screen/input_event.h"

namespace screen {

struct ScriptStep {
  // Idle: nothing is typed; only its wait passes (a Wait after the last token).
  enum class Kind : uint8_t { Input, Snap, Idle };
  Kind kind = Kind::Input;
  InputEvent event;          // for Input
  uint64_t wait_ms = 0;      // Wait(ms) time before this step is due, after the previous one was taken
  int line = 0;              // where the token stands, for messages
};

// On failure returns false with `error` as "FILE:LINE: what is wrong".
bool read_key_script(const std::string& path, std::vector<ScriptStep>& steps, std::string& error);
bool parse_key_script(const std::string& text, const std::string& name,
                      std::vector<ScriptStep>& steps, std::string& error);

}  // namespace screen
