// The menu bar of the application window, the system menu, and the small operations
// that change their texts.
#pragma once
#include "platform/toolkit/menu.h"

namespace corvanda {

extern tk::MenuBar ShellMenuBar;
extern tk::PullDown WindowSystemMenu;

// Positions in the pull-downs that the program changes.
inline constexpr int kFileMenu = 0, kWindowMenu = 5;
inline constexpr int kDosShellPosition = 11, kUnloadPosition = 12;
inline constexpr int kFirstWindowPosition = 2, kMoreWindowsPosition = 13;
inline constexpr int kWindowListSize = 9;

// Nine "~1." to "~9." texts of 25 characters; a window's name goes over the 20
// characters after the fourth.
extern char WindowListText[kWindowListSize][26];
void SetWindowListName(int index, const char* name);

// The Tabs item reads "~Tabs (4)" for tab width 4.
void RefreshTabsText(int tab_width);
// Sessions end the File menu after "DOS ~Shell"; a resident copy puts "~Unload" there.
void CutFileMenu();
void MoveUnloadOverDosShell();

}  // namespace corvanda
