// The application window: the full-screen frame with the menu bar and the status bar.
// ShellWindowProc handles the program's commands; ApplicationWindowBehaviour the ones
// that concern the whole screen, and the window's own messages.
#pragma once
#include "platform/toolkit/window.h"

namespace corvanda {

inline constexpr char kApplicationTitle[] = " Duduvu Revide Vodi   Version 1.02";
inline constexpr char kApplicationName[] = "Corvanda";

// State of the application window of the current session.
struct ApplicationState {
  tk::Window window = nullptr;
  int start_height = 25;           // rows on the screen when the window was created
  bool alt_pressed = false;
  bool closing = false;
  int window_list_position = -1;   // the entry last chosen in the "Windows" dialog
  int end_status = 0;              // the program's exit status once the session ends
};
ApplicationState& App();

int16_t ShellWindowProc(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2);
int16_t ApplicationWindowBehaviour(tk::Window wnd, tk::Msg msg, tk::Param p1, tk::Param p2);

// Creates the application window of a session (the whole screen).
tk::Window CreateApplicationWindow();
// Closes every document window, each asking to save a changed text; false when one
// stayed open (the question backed out of, or its text could not be saved), and then
// the windows after it stay open too.
bool CloseAllDocuments(tk::Window app);
// Ends the session as closing the application window does, each changed document
// asked about first, and the program then with `status`. When a document stays open
// because its text could not be saved, the session goes on instead.
void EndSession(int status);

// Rows of text on the screen now: the BIOS's count on EGA and VGA, else 25.
int ScreenTextRows();
// Switches the text rows, keeping the cursor (EGA and VGA only; elsewhere nothing
// happens).
void SwitchRows(int rows);

// Once per program run: the "Display" dialog fitted to the adapter.
void AdaptDisplayDialog(pc::AdapterKind adapter);
bool DisplayDialogAdapted();

// The About box.
void ShowAboutBox();
extern const char kAboutText[];
extern const char kAboutTitle[];

}  // namespace corvanda
