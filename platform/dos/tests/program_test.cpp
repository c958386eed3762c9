// A real program started over run_program: machine file, DOS state, console input,
// signals while a child runs.
#include "platform/dos/tests/dos_fixture.h"
#include "platform/testing/run_program.h"

namespace {

using ProbeRun = qtest::Run;

class ProgramTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    mkdir("Work");
    qtest::MachineFile m;
    m.drive_c = root_;
    write_file("machine.ini", qtest::machine_text(m));
  }
  // Starts the probe in `dir` with `input` on standard input.
  ProbeRun probe(const std::vector<std::string>& args, const std::string& input = "",
                 const std::string& machine = "machine.ini", const std::string& dir = "Work") {
    qtest::Command c;
    c.program = DOS_PROBE;
    c.args = args;
    c.cwd = host(dir);
    c.input = input;
    c.env = {{"QUENDAL_MACHINE", host(machine)}, {"QUENDAL_KEYS", ""}, {"QUENDAL_SCREEN_LOG", ""}};
    return qtest::run_program(c);
  }
};

TEST_F(ProgramTest, DosStateFromTheMachineFile) {
  ProbeRun r = probe({"state", "one", "Two"});
  EXPECT_EQ(r.status, 7);
  // The probe's own directory lies on no drive of this machine: it becomes Z:.
  EXPECT_EQ(r.out, "tail=state one Two\nprogram=Z:\\DOS_PROBE\ncwd=C:\\WORK\nconsole=no\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ProgramTest, BadMachineFileEndsBeforeTheProgram) {
  write_file("bad.ini", "[machine]\nclock = sometimes\n");
  ProbeRun r = probe({"state"}, "", "bad.ini");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find(host("bad.ini") + ":2"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, RedirectedInputEndsTheRun) {
  ProbeRun r = probe({"lines"}, "one\r\ntwo\n\nlast");
  EXPECT_EQ(r.out, "[one]\n[two]\n[]\n[last]\n");
  EXPECT_EQ(r.status, 125);
  EXPECT_NE(r.err.find("input ended"), std::string::npos) << r.err;
}

TEST_F(ProgramTest, InterruptGoesToTheChildTerminateToTheParent) {
  write_script("bin/intparent", "kill -INT $PPID\nexit 5\n");
  ProbeRun r = probe({"exec", "C:\\BIN\\INTPARENT"});
  EXPECT_EQ(r.out, "error=0 value=5\n");
  EXPECT_EQ(r.status, 5);

  write_script("bin/termparent", "kill -TERM $PPID\nexit 0\n");
  r = probe({"exec", "C:\\BIN\\TERMPARENT"});
  EXPECT_EQ(r.out, "");  // the parent ended on SIGTERM, it did not go on
  EXPECT_NE(r.status, 0);
}

TEST_F(ProgramTest, ExecNamesTheDosError) {
  ProbeRun r = probe({"exec", "C:\\BIN\\MISSING.EXE"});
  EXPECT_EQ(r.out, "error=2 value=0\n");
}

}  // namespace
