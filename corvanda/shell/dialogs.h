// Every dialog of the menu as a static record: help topic name, title, position
// (-1, -1 centres it), height, width and the control entries.
#pragma once
#include "platform/toolkit/dialog.h"

namespace corvanda {

extern tk::Dialog FileOpenDialog;     // "Select File"
extern tk::Dialog SaveAsDialogBox;    // "Save As"
extern tk::Dialog PrintSetupDialog;   // "Printer Setup"
extern tk::Dialog SearchTextDialog;   // "Search Text"
extern tk::Dialog ReplaceTextDialog;  // "Replace Text"
extern tk::Dialog MsgBoxDialog;       // the generic message box, sized at use
extern tk::Dialog InputBoxDialog;
extern tk::Dialog SliderBoxDialog;
extern tk::Dialog DisplayDialog;      // "Display", adapted once to the adapter
extern tk::Dialog WindowsDialog;      // "Windows"
extern tk::Dialog HelpBoxDialog;

// The number of control entries before the end marker.
int ControlCount(const tk::Dialog& dialog);
// Removes the entries [first, first + count), moving the following ones forward over them.
void RemoveControls(tk::Dialog& dialog, int first, int count);
// The first entry of this class and command, -1 when there is none.
int ControlIndex(const tk::Dialog& dialog, uint16_t command, tk::WindowClass cls);

}  // namespace corvanda
