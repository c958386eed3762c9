// The chat: two document windows, one above the other, over the files CHAT1 and CHAT2
// of whatever directory is current.
#include <string>

#include "corvanda/shell/application_window.h"
#include "corvanda/shell/documents.h"
#include "platform/base/strings.h"

namespace corvanda {

namespace {

void OpenChatWindow(tk::Window app, const std::string& name) {
  OpenChatDocument(app, name, base::iequal(name, "CHAT1") ? 2 : 13);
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
