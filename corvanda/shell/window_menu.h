// The Window menu and the "Windows" dialog: the document windows of the application
// window by name, to focus one.
#pragma once
#include <vector>

#include "platform/toolkit/menu.h"

namespace corvanda {

void WindowMenuPreparation(tk::Window focused, tk::PullDown* pulldown);
// ID_WINDOW: the window at the chosen position of the Window menu gets the focus.
void ChooseWindowFromMenu(tk::Window app);
// ID_MOREWINDOWS.
void RunWindowsDialog(tk::Window app);
// Every child of the application window but its menu bar and status bar, in order.
std::vector<tk::Window> DocumentChildren(tk::Window app);

}  // namespace corvanda
