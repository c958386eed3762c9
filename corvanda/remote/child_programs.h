// Starting the transfer program ZEZUDA.EXE and the hang-up file ZIZIRE.BAT: finding
// them, handing them the screen and taking it back, or, in resident mode, queueing the
// transfer in VODIVID.BAT for later.
#pragma once
#include <string>

#include "platform/toolkit/window.h"

namespace corvanda {

inline constexpr char kHangupParameter[] = "               ";  // 15 blanks

// The full path of ZEZUDA.EXE (ZIZIRE.BAT), in the current directory or on PATH. When
// there is none, or the current directory cannot be read, the error box is shown, the
// session ends with exit code 99 (98) and the answer is false.
bool FindGatherProgram(std::string& program);
bool FindHangupFile(std::string& program);

// Runs (or in resident mode queues) the transfer program with GatherParameters.
void CarryOutRequest(tk::Window window);
// Runs the hang-up file; refused in resident mode.
void HangUp(tk::Window window);
// One line at the end of VODIVID.BAT in the home directory.
void AppendCatchupLine(const std::string& program, const std::string& parameters);

// The child gets the terminal as the user had it before the menu; the menu comes back
// whole afterwards.
void HandScreenToChild(tk::Window window);
void TakeScreenBack(tk::Window window);

}  // namespace corvanda
