// Memo documents: edit-box windows in the application window, one per file.
#pragma once
#include <string>

#include "platform/toolkit/menu.h"

namespace corvanda {

inline constexpr char kUnnamed[] = "Unnamed ";

// Staggers new windows; closing any document sets it back to 0.
extern int DocumentPositionCounter;

// A window for a file (or "Unnamed "): a missing file gives " is missing." and no window.
void OpenDocumentWindow(tk::Window app, const std::string& name);
// The single command-line document, as typed, in the large window; no existence check.
void OpenLargeDocumentWindow(tk::Window app, const std::string& name);
// A chat window: its name is its title and its file, at column 5 of `row`, 10 x 68.
void OpenChatDocument(tk::Window app, const std::string& name, int row);
// Reads the window's file into it; a file that cannot be read leaves it empty.
void LoadDocumentText(tk::Window wnd);
// The document's insert and word-wrap modes (and the cursor shape) from the checked
// states of the Options menu's "~Insert" and "~Word wrap".
void TakeEditModes(tk::Window wnd);
// An edit box with the multi-line attribute.
bool IsDocumentWindow(tk::Window wnd);
// The file path a document window owns; empty for "Unnamed " until saved.
std::string DocumentPath(tk::Window wnd);
// Whether the document's file is UTF-8 (its text shown in code page 437).
bool DocumentIsUtf8(tk::Window wnd);
// Whether the document's file ends with a line break, which its text keeps apart.
bool DocumentEndsWithBreak(tk::Window wnd);
// The document window of the application window whose file is `path`, or none.
tk::Window FindDocument(tk::Window app, const std::string& path);

// True when the text is in its file; false when the save-as dialog was cancelled, the
// user would not replace another file, or the file could not be written (an error box
// then says why, and the old file stays as it was).
bool SaveDocument(tk::Window wnd, bool ask_for_name);
void DeleteDocumentFile(tk::Window wnd);
// "Line:%4d  Column: %2d" as the application window's status text.
void ShowCursorPosition(tk::Window wnd);
int16_t DocumentWindowProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2);

void PrintDocument(tk::Window wnd);
void RunPrinterSetup();
void OpenChatWindows(tk::Window app);

void FileMenuPreparation(tk::Window focused, tk::PullDown* pulldown);
void EditMenuPreparation(tk::Window focused, tk::PullDown* pulldown);
void SearchMenuPreparation(tk::Window focused, tk::PullDown* pulldown);

}  // namespace corvanda
