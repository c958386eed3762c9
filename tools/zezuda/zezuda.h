// The stand-in for the package's transfer program ZEZUDA.EXE:
//   ZEZUDA @transferfile [-Ddirectory] [-SHOW]   carries out the request in the file
//   ZEZUDA -HANGUP                               drops the COM line (ZIZIRE.BAT)
// Copy, Erase and Move work on the machine's DOS drives; Send and Receive run sz and rz
// (lrzsz) over the COM line.
#pragma once
#include "platform/dos/program.h"

namespace zezuda {

int zezuda_main(const dos::ProgramArgs& args);

}  // namespace zezuda
