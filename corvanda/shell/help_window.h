// The help of the menu: the topic index built from Corvanda.hlp (or Corvanda.TXT)
// beside the program, and the "HelpBox" window with its history, links and pop-up
// definitions.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "corvanda/shell/help_database.h"
#include "platform/toolkit/window.h"

namespace corvanda {

struct HelpState {
  std::vector<HelpTopic> topics;   // the index, in file order
  HelpTree tree;                   // the compressed form's tree, once read
  bool have_tree = false;
  std::vector<std::string> history;  // topic names, newest first
  bool shown = false;              // a help window is up
  bool index_read = false;         // the index was built (or found missing) this session
};
HelpState& Help();

// The database beside the program: "Corvanda.hlp", and its text form "Corvanda.TXT".
std::string HelpFilePath(std::string_view program_path);

// Builds the topic index afresh (nothing while a help window is shown). The session
// builds it once its first screen is out; help asked for before then builds it first.
void LoadHelpIndex();
// Frees the index and the tree.
void UnloadHelpIndex();

// Shows the topic in a help window, asked for by `wnd`; false when there is no such
// topic. A request while a help window is up is ignored (and answers true).
bool ShowHelpTopic(tk::Window wnd, const char* name);

}  // namespace corvanda
