#include "corvanda/shell/documents.h"

#include <map>

#include "corvanda/remote/file_dialog.h"
#include "corvanda/remote/file_names.h"
#include "corvanda/remote/message_box.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/handover.h"
#include "corvanda/shell/menus.h"
#include "platform/dos/dos.h"
#include "platform/toolkit/editbox.h"

namespace corvanda {

int DocumentPositionCounter = 0;

namespace {

// The file path each document window owns, freed with the window.
std::map<tk::Window, std::string> g_paths;

constexpr uint32_t kDocumentAttributes =
    tk::kVisible | tk::kShadow | tk::kMovable | tk::kSizable | tk::kVScrollBar |
    tk::kHScrollBar | tk::kControlBox | tk::kMinMaxBox | tk::kMultiLine | tk::kHasBorder |
    tk::kHasTitleBar;

// The question before a changed document closes. False when the user wanted the text
// saved and it was not (the save-as dialog cancelled, or the file could not be
// written): the window then stays open, so nothing typed is lost.
bool AskToSave(tk::Window wnd) {
  if (!tk::text_changed(wnd)) return true;
  tk::set_focus(wnd);
  if (!YesNoMessage(tk::title(wnd) + "\nText changed. Save it?")) return true;
  if (SaveDocument(wnd, DocumentPath(wnd).empty())) return true;
  // A cancelled save-as dialog needs no word; a file that could not be written does.
  std::string path = DocumentPath(wnd);
  if (!path.empty()) ErrorMessage(NamePart(path) + " was not saved.");
  return false;
}

int16_t DocumentWindowProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2) {
  switch (msg) {
    case tk::Msg::SetFocus:
      if (p1) TakeEditModes(wnd);
      break;
    case tk::Msg::Close:
      if (!AskToSave(wnd)) return 0;  // refused: the window keeps the text
      DocumentPositionCounter = 0;
      g_paths.erase(wnd);
      break;
    default:
      break;
  }
  return tk::default_proc(wnd, msg, p1, p2);
}

void LoadDocumentText(tk::Window wnd, const std::string& path) {
  dos::TextFile file;
  if (dos::TextFile::open(path, dos::Access::Read, file) != dos::kOk) return;
  std::string text, line;
  bool end = false;
  while (file.read_line(line, end) == dos::kOk) {
    if (end && line.empty()) break;
    if (!text.empty()) text += '\n';
    text += line;
    if (end) break;
  }
  file.close();
  tk::set_edit_text(wnd, text);
}

tk::Window CreateDocument(tk::Window app, const std::string& title, int col, int row,
                          int height, int width) {
  return tk::create_window(tk::WindowClass::EditBox, title.c_str(), col, row, height, width,
                           nullptr, app, DocumentWindowProc, kDocumentAttributes);
}

// A pattern (GO in the open dialog gives one) names no file, even when it matches some.
bool FileExists(const std::string& name) {
  if (name.find_first_of("*?") != std::string::npos) return false;
  dos::FindData found;
  return dos::find_first(name, 0, found) == dos::kOk;
}

}  // namespace

void TakeEditModes(tk::Window wnd) {
  bool insert = tk::is_checked(ShellMenuBar, ID_INSERT);
  tk::set_insert_mode(wnd, insert);
  tk::show_insert_cursor(insert);
  tk::set_word_wrap(wnd, tk::is_checked(ShellMenuBar, ID_WRAP));
}

bool IsDocumentWindow(tk::Window wnd) {
  return wnd && tk::is_window(wnd) && tk::window_class(wnd) == tk::WindowClass::EditBox &&
         tk::has_attribute(wnd, tk::kMultiLine);
}

std::string DocumentPath(tk::Window wnd) {
  auto it = g_paths.find(wnd);
  return it == g_paths.end() ? std::string() : it->second;
}

void OpenDocumentWindow(tk::Window app, const std::string& name) {
  bool unnamed = name == kUnnamed;
  if (!unnamed && !FileExists(name)) {
    Message("Error", name + " is missing.");
    return;
  }
  std::string title = unnamed ? name : NamePart(name);
  DocumentPositionCounter += 2;
  if (DocumentPositionCounter == 20) DocumentPositionCounter = 2;
  tk::show_busy();
  tk::Window wnd = CreateDocument(app, title, (DocumentPositionCounter - 1) * 2,
                                  DocumentPositionCounter, 10, 40);
  if (!unnamed) {
    g_paths[wnd] = name;
    LoadDocumentText(wnd, name);
  }
  tk::hide_busy();
  tk::set_focus(wnd);
}

void OpenLargeDocumentWindow(tk::Window app, const std::string& name) {
  DocumentPositionCounter = 1;
  tk::show_busy();
  tk::Window wnd = CreateDocument(app, name, 2, 1, 22, 75);
  g_paths[wnd] = name;
  LoadDocumentText(wnd, name);
  tk::hide_busy();
  tk::set_focus(wnd);
}

bool SaveDocument(tk::Window wnd, bool ask_for_name) {
  std::string path = DocumentPath(wnd);
  if (ask_for_name || path.empty()) {
    std::string chosen;
    if (!SaveAsDialog(chosen)) return false;
    path = g_paths[wnd] = chosen;
    tk::set_title(wnd, NamePart(path));
  }
  tk::Window notice = MomentaryMessage("Saving the file");
  // The new text takes the file's name only once it is written whole, so a full disk
  // or a write error leaves the old file as it was.
  bool saved = dos::save_text_file(path, tk::edit_text(wnd)) == dos::kOk;
  if (saved) tk::set_text_changed(wnd, false);
  tk::close_window(notice);
  return saved;
}

void DeleteDocumentFile(tk::Window wnd) {
  std::string path = DocumentPath(wnd);
  if (path.empty()) return;
  if (!YesNoMessage("Delete " + NamePart(path) + "?")) return;
  dos::remove(path);
  tk::close_window(wnd);
}
void PrintDocument(tk::Window) { NotAvailableYet("Printing"); }
void RunPrinterSetup() { NotAvailableYet("Printer setup"); }
void OpenChatWindows(tk::Window) { NotAvailableYet("The chat"); }

namespace {
void SetActive(uint16_t command, bool active) {
  if (active)
    tk::activate_item(ShellMenuBar, command);
  else
    tk::deactivate_item(ShellMenuBar, command);
}
}  // namespace

void FileMenuPreparation(tk::Window focused, tk::PullDown*) {
  bool document = IsDocumentWindow(focused);
  for (uint16_t id : {ID_SAVE, ID_SAVEAS, ID_DELETEFILE, ID_PRINT}) SetActive(id, document);
}

void SearchMenuPreparation(tk::Window focused, tk::PullDown*) {
  bool document = IsDocumentWindow(focused);
  for (uint16_t id : {ID_SEARCH, ID_REPLACE, ID_SEARCHNEXT}) SetActive(id, document);
}

void EditMenuPreparation(tk::Window focused, tk::PullDown*) {
  for (uint16_t id : {ID_CUT, ID_COPY, ID_CLEAR, ID_DELETETEXT, ID_PARAGRAPH, ID_PASTE, ID_UNDO})
    SetActive(id, false);
  if (!IsDocumentWindow(focused)) return;
  bool marked = tk::marked_block(focused).marked();
  for (uint16_t id : {ID_CUT, ID_COPY, ID_CLEAR, ID_DELETETEXT}) SetActive(id, marked);
  SetActive(ID_PARAGRAPH, true);
  SetActive(ID_PASTE, !tk::has_attribute(focused, tk::kReadOnly) && tk::clipboard_has_text());
  SetActive(ID_UNDO, tk::can_undo(focused));
}

}  // namespace corvanda
