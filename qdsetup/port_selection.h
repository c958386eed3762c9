// Choosing the serial port: the ports the BIOS reports, or those a hardware search
// finds by trying every IRQ line of each UART it can see.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "qdsetup/setup_state.h"

namespace qdsetup {

// At start, before the settings are loaded: the port list and candidate addresses
// from the BIOS COM table.
void build_port_list();
// The screen of menu letter A.
void select_port();
// Menu answer X: replaces the port list with the UARTs found and the lines each raises.
void search_hardware();

// The search on the PC's own ports, whose interrupts cannot be seen: the list becomes
// the UARTs `present`, each on its standard IRQ (4 for 3xxh, 3 for 2xxh), not tested.
void list_untested_ports(const std::vector<uint16_t>& present);
// One entry's line on the screen: "1. COM1 port (base 0x03F8, interrupt IRQ4)", with
// ", not tested" before the parenthesis when the line was not seen.
std::string port_line(int index, const PortEntry& entry);

// The two tests the search is made of, for one UART at `base`.
bool uart_present(uint16_t base);
bool interrupt_test(uint16_t base, int line);

}  // namespace qdsetup
