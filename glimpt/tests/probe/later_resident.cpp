// glimpt with another resident program loaded after it: 50 ms in, a second program
// hooks the keyboard interrupt in front of glimpt's, as a TSR started later would.
#include "glimpt/resident.h"
#include "platform/dos/program.h"
#include "platform/pc/clock.h"
#include "platform/pc/interrupts.h"

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Console, [](const dos::ProgramArgs& args) {
    pc::clock::at(50'000, [] {
      pc::Vector previous = pc::interrupts::get_vector(0x09);
      pc::interrupts::set_vector(0x09, pc::Vector([previous](pc::Registers& r) { previous(r); }));
    });
    return glimpt::glimpt_main(args.argc, args.argv);
  });
}
