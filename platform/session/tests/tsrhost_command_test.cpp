// tsrhost's command line: a command that cannot start is said before the screen is taken.
#include <gtest/gtest.h>

#include "platform/testing/run_program.h"

namespace {

TEST(TsrhostCommand, ACommandThatCannotStartIsNamed) {
  struct Case {
    const char* command;
    const char* said;
  } cases[] = {
      {"no-such-program-here", "tsrhost: no-such-program-here: command not found"},
      {"/no/such/dir/prog", "tsrhost: /no/such/dir/prog: No such file or directory"},
  };
  for (const Case& c : cases) {
    qtest::Command cmd;
    cmd.program = qtest::built_program("tsrhost");
    cmd.args = {c.command};
    qtest::Run r = qtest::run_program(cmd);
    EXPECT_EQ(r.status, 2) << c.command;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
  }
}

}  // namespace
