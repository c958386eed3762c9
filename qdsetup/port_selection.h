// Choosing the serial port: the ports the BIOS reports, or those a hardware search
// finds by trying every IRQ line of each UART it can see.
#pragma once
#include <cstdint>

namespace qdsetup {

// At start, before the settings are loaded: the port list and candidate addresses
// from the BIOS COM table.
void build_port_list();
// The screen of menu letter A.
void select_port();
// Menu answer X: replaces the port list with the UARTs found and the lines each raises.
void search_hardware();

// The two tests the search is made of, for one UART at `base`.
bool uart_present(uint16_t base);
bool interrupt_test(uint16_t base, int line);

}  // namespace qdsetup
