// The chat: two document windows, one above the other, over the files CHAT1 and CHAT2
// of whatever directory is current.
#include <algorithm>
#include <cctype>
#include <string>

#include "corvanda/shell/application_window.h"
#include "corvanda/shell/documents.h"

namespace corvanda {

namespace {

void OpenChatWindow(tk::Window app, const std::string& name) {
  bool first = std::equal(name.begin(), name.end(), "CHAT1", "CHAT1" + 5,
                          [](char a, char b) { return std::toupper(uint8_t(a)) == b; });
  OpenChatDocument(app, name, first ? 2 : 13);
}

}  // namespace

void OpenChatWindows(tk::Window app) {
  // A document that stays open (the question backed out of, or its save failed) keeps
  // the chat from starting: its text is not to be hidden under the chat.
  if (!CloseAllDocuments(app)) return;
  tk::repaint(app);
  OpenChatWindow(app, "CHAT1");
  OpenChatWindow(app, "CHAT2");
}

}  // namespace corvanda
