#include "diagnostics/portinfo/portinfo.h"

int main(int argc, char** argv) {
  dos::run_program(argc, argv, pc::ProgramKind::Report, portinfo::portinfo_main);
}
