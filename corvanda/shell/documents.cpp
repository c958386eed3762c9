/*
 * Runs the document windows from opening to closing. An opening function creates the window, and
 * FinishOpening records its path and has the text loaded; the path has to be recorded first,
 * because loading looks it up. The record also keeps the format found on loading, which saving
 * hands back to the encoder. DocumentWindowProc then handles editing commands, focus and closing,
 * and erases the record once the user has agreed to close. The menu preparations switch items on
 * or off to suit the focused window.
 */
#include "corvanda/shell/documents.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "corvanda/remote/file_dialog.h"
#include "corvanda/remote/file_names.h"
#include "corvanda/shell/application_window.h"
#include "corvanda/shell/commands.h"
#include "corvanda/shell/documents_text.h"
#include "corvanda/shell/help_window.h"
#include "corvanda/shell/menus.h"
#include "corvanda/shell/message_box.h"
#include "corvanda/shell/window_menu.h"
#include "platform/dos/dos.h"
#include "platform/toolkit/editbox.h"

namespace corvanda {

// Row of the document window placed last. Starting from 0, ordinary windows go to rows 2, 4 and so
// on to 18, then to 2 again; closing a document sets it back to 0.
int DocumentPositionCounter = 0;

namespace {

// What each document window owns beside its text, freed with the window.
struct DocumentRecord {
  // Empty for a document without a name, which makes SaveDocument ask for one.
  std::string path;
  DocumentFormat format;
};
// An unnamed document has no entry until its first save gives it a path, so readers go through
// RecordOf and allow for null.
std::map<tk::Window, DocumentRecord> g_documents;

// Uses find because operator[] would add an empty record for whatever window is asked about.
const DocumentRecord* RecordOf(tk::Window wnd) {
  auto it = g_documents.find(wnd);
  return it == g_documents.end() ? nullptr : &it->second;
}

// kMultiLine is also the mark by which IsDocumentWindow tells a document from other edit boxes;
// without it the menus and FindDocument would pass these windows over.
constexpr uint32_t kDocumentAttributes =
    tk::kVisible | tk::kShadow | tk::kMovable | tk::kSizable | tk::kVScrollBar |
    tk::kHScrollBar | tk::kControlBox | tk::kMinMaxBox | tk::kMultiLine | tk::kHasBorder |
    tk::kHasTitleBar;

// Long reads let the screen and the keyboard live this often.
constexpr uint64_t kEventBudgetUs = 50'000;

// The question before a changed document closes. False when the window must stay: the
// user backed out of the question (Esc, or closing the box), or wanted the text saved
// and it was not (the save-as dialog cancelled, or the file could not be written).
bool AskToSave(tk::Window wnd) {
  if (!tk::text_changed(wnd)) return true;
  tk::set_focus(wnd);
  // A false answer can mean No or a box that was backed out of. last_box_declined tells them
  // apart: true for No, so the window may close unsaved.
  if (!YesNoMessage(tk::title(wnd) + "\nText changed. Save it?")) return tk::last_box_declined();
  return SaveDocument(wnd, DocumentPath(wnd).empty());
}

// Why a save failed, for the box that names the file.
std::string SaveFailure(dos::Error e, const std::string& path) {
  switch (e) {
    case dos::kFileNotFound:
    case dos::kPathNotFound: return "The directory does not exist.";
    case dos::kInvalidDrive: return "There is no such drive.";
    case dos::kDiskFull: return "The disk is full.";
    case dos::kCannotMake: return "No file can be made in its directory.";
    // One error code covers two causes, so the attributes are read to tell a directory from a
    // write-protected place.
    case dos::kAccessDenied: {
      uint8_t attributes = 0;
      if (dos::get_attributes(path, attributes) == dos::kOk && (attributes & dos::kDirectory))
        return "It is a directory.";
      return "Access denied: the file or its directory is read-only.";
    }
    case dos::kNotReady: return "The device is not ready.";
    case dos::kWriteFault: return "The disk could not be written.";
    case dos::kInsufficientMemory: return "Out of memory.";
    default: return "DOS error " + std::to_string(int(e)) + ".";
  }
}

// Compares full paths, so a bare name and a spelled-out path to the same file match. A name that
// cannot be resolved matches nothing, not even itself.
bool SamePath(const std::string& a, const std::string& b) {
  std::string fa, fb;
  if (dos::full_path(a, fa) != dos::kOk || dos::full_path(b, fb) != dos::kOk) return false;
  return fa == fb;
}

void SetActive(uint16_t command, bool active) {
  if (active)
    tk::activate_item(ShellMenuBar, command);
  else
    tk::deactivate_item(ShellMenuBar, command);
}

tk::Window CreateDocument(tk::Window app, const std::string& title, int col, int row,
                          int height, int width) {
  return tk::create_window(tk::WindowClass::EditBox, title.c_str(), col, row, height, width,
                           nullptr, app, DocumentWindowProc, kDocumentAttributes);
}

// The refusals that come before any window: false when the name cannot be a document.
bool AcceptDocumentFile(const std::string& name, bool must_exist) {
  switch (CheckDocumentFile(name)) {
    case FileCheck::Ok: return true;
    case FileCheck::Missing:
      // With must_exist false a missing file is accepted: the window opens empty but keeps the
      // path, and the first save makes the file.
      if (!must_exist) return true;
      Message("Error", name + " is missing.");
      return false;
    case FileCheck::NotAFile: ErrorMessage(name + " is not a file"); return false;
    case FileCheck::TooBig: tk::out_of_memory_message(); return false;
  }
  return false;
}

void FinishOpening(tk::Window wnd, const std::string& path) {
  if (!path.empty()) {
    g_documents[wnd].path = path;
    LoadDocumentText(wnd);
  }
  tk::hide_busy();
  // Loading closes the window when the read breaks off, and events handled during the read may
  // close it too, so the handle is tested before use.
  if (tk::is_window(wnd)) tk::set_focus(wnd);
}

}  // namespace

// Insert and word wrap are menu settings shared by the documents. A window takes them over when it
// gains the focus, so a change made in another document reaches it then.
void TakeEditModes(tk::Window wnd) {
  bool insert = tk::is_checked(ShellMenuBar, ID_INSERT);
  tk::set_insert_mode(wnd, insert);
  tk::show_insert_cursor(insert);
  tk::set_word_wrap(wnd, tk::is_checked(ShellMenuBar, ID_WRAP));
}

// The null and is_window tests come first, so class and attributes are asked of a live window
// only.
bool IsDocumentWindow(tk::Window wnd) {
  return wnd && tk::is_window(wnd) && tk::window_class(wnd) == tk::WindowClass::EditBox &&
         tk::has_attribute(wnd, tk::kMultiLine);
}

std::string DocumentPath(tk::Window wnd) {
  const DocumentRecord* record = RecordOf(wnd);
  return record ? record->path : std::string();
}

bool DocumentIsUtf8(tk::Window wnd) {
  const DocumentRecord* record = RecordOf(wnd);
  return record && record->format.utf8;
}

bool DocumentEndsWithBreak(tk::Window wnd) {
  const DocumentRecord* record = RecordOf(wnd);
  return record && record->format.final_break;
}

tk::Window FindDocument(tk::Window app, const std::string& path) {
  for (tk::Window child : DocumentChildren(app)) {
    if (!IsDocumentWindow(child)) continue;
    std::string own = DocumentPath(child);
    // Unnamed documents are skipped, as they have no file to compare.
    if (!own.empty() && SamePath(own, path)) return child;
  }
  return nullptr;
}

void OpenDocumentWindow(tk::Window app, const std::string& name) {
  // Reading a file handles events, so when several files are opened in turn the application window
  // may be gone by the next one.
  if (!tk::is_window(app)) return;  // the session ended while an earlier file was read
  bool unnamed = name == kUnnamed;
  if (!unnamed && !AcceptDocumentFile(name, true)) return;
  std::string title = unnamed ? name : NamePart(name);
  tk::show_busy();
  DocumentPositionCounter += 2;
  if (DocumentPositionCounter == 20) DocumentPositionCounter = 2;
  // At counter 2 the window starts at column 2, at 4 at column 6, at 18 at column 34: each step is
  // two rows down and four columns right.
  tk::Window wnd = CreateDocument(app, title, (DocumentPositionCounter - 1) * 2,
                                  DocumentPositionCounter, 10, 40);
  FinishOpening(wnd, unnamed ? std::string() : name);
}

void OpenLargeDocumentWindow(tk::Window app, const std::string& name) {
  if (!tk::is_window(app) || !AcceptDocumentFile(name, false)) return;
  tk::show_busy();
  DocumentPositionCounter = 1;
  tk::Window wnd = CreateDocument(app, name, 2, 1, 22, 75);
  FinishOpening(wnd, name);
}

// Goes without AcceptDocumentFile, so a missing chat file brings no message and its window stays
// empty. Both windows are 10 rows high: from rows 2 and 13 they cover 2 to 11 and 13 to 22.
void OpenChatDocument(tk::Window app, const std::string& name, int row) {
  if (!tk::is_window(app)) return;
  tk::show_busy();
  DocumentPositionCounter = row;
  tk::Window wnd = CreateDocument(app, name, 5, DocumentPositionCounter, 10, 68);
  FinishOpening(wnd, name);
}

void LoadDocumentText(tk::Window wnd) {
  auto record = g_documents.find(wnd);
  if (record == g_documents.end() || record->second.path.empty()) return;
  uint64_t last = tk::host().now_us();
  // Run between blocks of the file; false stops the read. If events were last handled at 0, a
  // block ending at 30,000 microseconds goes straight on, and one ending at 60,000 handles events
  // first and then checks that the window still exists.
  auto between_blocks = [&] {
    uint64_t now = tk::host().now_us();
    if (now - last < kEventBudgetUs) return true;
    last = now;
    return tk::dispatch_pending() && tk::is_window(wnd);
  };
  std::vector<char> bytes;
  ReadResult read = ReadDocumentFile(record->second.path, bytes, between_blocks);
  if (read == ReadResult::Read) {
    try {
      // Decoding needs the bytes, so it comes before they are moved into the window. Running out
      // of memory in these steps is treated like a failed read.
      DocumentFormat format = DecodeDocument(bytes);
      tk::set_edit_buffer(wnd, std::move(bytes));
      g_documents[wnd].format = std::move(format);
      return;
    } catch (const std::bad_alloc&) {
      read = ReadResult::OutOfMemory;
    }
  }
  bool failed = read == ReadResult::OutOfMemory || read == ReadResult::ReadFault;
  if (!failed || !tk::is_window(wnd)) return;  // unreadable from the start: empty, no message
  // Half a file must never be saved over the whole one: the window goes.
  std::vector<char>().swap(bytes);
  tk::hide_busy();
  if (read == ReadResult::OutOfMemory) tk::out_of_memory_message();
  else ErrorMessage(g_documents[wnd].path + " could not be read to its end.");
  // Marked unchanged so that closing does not ask to save the incomplete text.
  tk::set_text_changed(wnd, false);
  tk::close_window(wnd);
}

// False when the dialog is cancelled, replacing is refused or the write fails; the text then still
// counts as changed. AskToSave relies on this to keep the window open.
bool SaveDocument(tk::Window wnd, bool ask_for_name) {
  std::string path = DocumentPath(wnd);
  if (ask_for_name || path.empty()) {
    std::string chosen;
    if (!SaveAsDialog(chosen)) return false;
    uint8_t attributes = 0;
    bool exists = dos::get_attributes(chosen, attributes) == dos::kOk;
    // No question when the chosen file is the document's own. An unnamed document has no own file,
    // so any existing one is asked about.
    if (exists && !(path.size() && SamePath(chosen, path)) &&
        !YesNoMessage(chosen + " exists. Replace it?"))
      return false;
    // The new name is taken before the write, so after a failed write the window keeps it and the
    // next save tries the same file.
    path = g_documents[wnd].path = chosen;
    tk::set_title(wnd, NamePart(path));
  }
  tk::Window notice = MomentaryMessage("Saving the file");
  // The new bytes take the file's name only once they are written whole, so a full
  // disk or a write error leaves the old file as it was.
  dos::Error e = dos::kInsufficientMemory;
  // The error starts as kInsufficientMemory, so an exception while copying or encoding the text is
  // reported as "Out of memory." and the notice still gets closed.
  try {
    e = dos::save_file(path, EncodeDocument(tk::edit_text(wnd), g_documents[wnd].format));
  } catch (const std::bad_alloc&) {
  }
  tk::close_window(notice);
  if (e != dos::kOk) {
    ErrorMessage(path + " was not saved.\n" + SaveFailure(e, path));
    return false;
  }
  tk::set_text_changed(wnd, false);
  return true;
}

void DeleteDocumentFile(tk::Window wnd) {
  std::string path = DocumentPath(wnd);
  if (path.empty()) return;
  if (!YesNoMessage("Delete " + NamePart(path) + "?")) return;
  // The file goes first and the window after it, so a failed delete leaves the document open.
  if (dos::Error e = dos::remove(path)) {
    ErrorMessage(path + " was not deleted.\n" + SaveFailure(e, path));
    return;
  }
  tk::close_window(wnd);
}

void ShowCursorPosition(tk::Window wnd) {
  static char text[64];
  std::snprintf(text, sizeof text, "Line:%4d  Column: %2d", tk::current_line(wnd),
                tk::current_column(wnd));
  if (DocumentIsUtf8(wnd)) std::snprintf(text + std::strlen(text), 16, "   UTF-8");
  if (tk::Window app = tk::parent(wnd)) tk::send_message(app, tk::Msg::AddStatus, tk::text_param(text));
}

int16_t DocumentWindowProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2) {
  switch (msg) {
    case tk::Msg::Command:
      switch (p1) {
        case ID_CUT:
          // The copy has to come before the deletion, which goes through this procedure again as
          // ID_DELETETEXT.
          tk::copy_to_clipboard(wnd);
          tk::send_message(wnd, tk::Msg::Command, ID_DELETETEXT, 0);
          tk::repaint(wnd);
          return 1;
        case ID_COPY:
          tk::copy_to_clipboard(wnd);
          tk::unmark_block(wnd);
          tk::repaint(wnd);
          return 1;
        case ID_PASTE:
          tk::paste_from_clipboard(wnd);
          tk::repaint(wnd);
          return 1;
        case ID_CLEAR:
        case ID_DELETETEXT: {
          int16_t r = tk::default_proc(wnd, msg, p1, p2);
          tk::repaint(wnd);
          return r;
        }
        case ID_HELP: ShowHelpTopic(wnd, "MEMOPADDOC"); return 1;
        default: break;
      }
      break;
    case tk::Msg::Close:
      // Returning here skips the default handling that would close the window. The question comes
      // before the erase because saving needs the recorded path and format.
      if (!AskToSave(wnd)) return 0;  // the window keeps its text
      DocumentPositionCounter = 0;
      g_documents.erase(wnd);
      break;
    case tk::Msg::SetFocus:
      // A nonzero p1 means the focus is gained: the modes are set first, and the position is shown
      // once the default handling is done.
      if (p1) {
        TakeEditModes(wnd);
        int16_t r = tk::default_proc(wnd, msg, p1, p2);
        ShowCursorPosition(wnd);
        return r;
      } else {
        int16_t r = tk::default_proc(wnd, msg, p1, p2);
        if (tk::Window app = tk::parent(wnd)) tk::send_message(app, tk::Msg::AddStatus, 0);
        return r;
      }
    case tk::Msg::KeyboardCursor: {
      // The default handling moves the cursor, so the position is read after it.
      int16_t r = tk::default_proc(wnd, msg, p1, p2);
      ShowCursorPosition(wnd);
      return r;
    }
    default:
      break;
  }
  return tk::default_proc(wnd, msg, p1, p2);
}

void FileMenuPreparation(tk::Window focused, tk::PullDown*) {
  bool document = IsDocumentWindow(focused);
  for (uint16_t id : {ID_SAVE, ID_SAVEAS, ID_DELETEFILE, ID_PRINT}) SetActive(id, document);
}

void SearchMenuPreparation(tk::Window focused, tk::PullDown*) {
  bool document = IsDocumentWindow(focused);
  for (uint16_t id : {ID_SEARCH, ID_REPLACE, ID_SEARCHNEXT}) SetActive(id, document);
}

void EditMenuPreparation(tk::Window focused, tk::PullDown*) {
  // All off first, so the early return leaves nothing active when no document has the focus.
  for (uint16_t id : {ID_CUT, ID_COPY, ID_CLEAR, ID_DELETETEXT, ID_PARAGRAPH, ID_PASTE, ID_UNDO})
    SetActive(id, false);
  if (!IsDocumentWindow(focused)) return;
  bool marked = tk::marked_block(focused).marked();
  // These four work on the marked block and are offered only when there is one.
  for (uint16_t id : {ID_CUT, ID_COPY, ID_CLEAR, ID_DELETETEXT}) SetActive(id, marked);
  SetActive(ID_PARAGRAPH, true);
  SetActive(ID_PASTE, !tk::has_attribute(focused, tk::kReadOnly) && tk::clipboard_has_text());
  SetActive(ID_UNDO, tk::can_undo(focused));
}

}  // namespace corvanda
