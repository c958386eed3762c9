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
// The document's insert and word-wrap modes (and the cursor shape) from the checked
// states of the Options menu's "~Insert" and "~Word wrap".
void TakeEditModes(tk::Window wnd);
// An edit box with the multi-line attribute.
bool IsDocumentWindow(tk::Window wnd);
// The file path a document window owns; empty for "Unnamed " until saved.
std::string DocumentPath(tk::Window wnd);

// True when the text is in its file; false when the save-as dialog was cancelled or
// the file could not be written (the old file then stays as it was).
bool SaveDocument(tk::Window wnd, bool ask_for_name);
void DeleteDocumentFile(tk::Window wnd);
void PrintDocument(tk::Window wnd);
void RunPrinterSetup();
void OpenChatWindows(tk::Window app);

void FileMenuPreparation(tk::Window focused, tk::PullDown* pulldown);
void EditMenuPreparation(tk::Window focused, tk::PullDown* pulldown);
void SearchMenuPreparation(tk::Window focused, tk::PullDown* pulldown);

}  // namespace corvanda
