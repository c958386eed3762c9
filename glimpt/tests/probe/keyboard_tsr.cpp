// A resident program that hooks the keyboard interrupt in front of whatever was there and
// passes every key on: another TSR, loaded after glimpt.
#include "platform/dos/kernel.h"
#include "platform/dos/program.h"
#include "platform/pc/interrupts.h"

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Console, [](const dos::ProgramArgs&) -> int {
    pc::Vector previous = pc::interrupts::get_vector(0x09);
    pc::interrupts::set_vector(0x09, pc::Vector([previous](pc::Registers& r) { previous(r); }));
    dos::write_stdout("keyboard hook resident\n");
    dos::keep_resident(0, 16);
  });
}
