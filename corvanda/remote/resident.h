// What the menu needs of resident mode at every start: whether the resident pop-up
// service answers, and the screen stack that every session saves and restores the
// screen with. Installing and running as a pop-up build on these.
#pragma once
#include <cstdint>

#include "platform/pc/interrupts.h"
#include "platform/toolkit/window.h"

namespace corvanda {

// 1 when the resident pop-up service answered at start; set once.
extern uint16_t ResidentMode;

// INT 2Fh AX=F200h: AL FFh back means the service is there.
uint16_t ResidentServicePresent();
// Registration of the pop-up entry with the hot key; 0 on success, -1 on failure.
int RegisterPopup(uint8_t shift_mask, uint8_t scan_code);
// The entry the service calls on the hot key: one menu session over the interrupted
// program, on the menu's own disk transfer area and PSP.
void PopupEntry(pc::Registers& regs);
// "  TSR/Resident mode  " at column 30, row 22, for the rest of the session.
void ShowResidentBanner(tk::Window app);
// INT 2Fh AX=F202h, when the service is there.
void UnregisterPopup();

// Pushes a copy of the text screen: 0, or -1 when 16 screens are saved already.
int SaveScreen();
// Puts the newest saved screen back and pops it.
void RestoreScreen();

}  // namespace corvanda
