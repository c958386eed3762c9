// Printing through a real print queue: a private cupsd (Debian's cups) with one queue
// whose device is a file, and the menu's LPT1 mapped to "| lp -d" that queue. The job's
// bytes must be the printout, unchanged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "harness.h"

namespace corvanda_test {
namespace {

namespace fs = std::filesystem;

// The queue passes what it is given straight to its device.
const char kPassThroughPpd[] = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "QUENDAL.PPD"
*Manufacturer: "Quendal"
*Product: "(Text file)"
*ModelName: "Quendal text file"
*ShortNickName: "Quendal text file"
*NickName: "Quendal text file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "text/plain 0 gziptoany"
*cupsFilter: "application/octet-stream 0 gziptoany"
*OpenUI *PageSize: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)PPD";

// Waits for a file to exist (a daemon's socket, a job's output) for at most five seconds.
bool AppearsSoon(const std::string& path, size_t size = 0) {
  for (int i = 0; i < 500; ++i) {
    std::error_code ec;
    if (fs::exists(path, ec) && (size == 0 || fs::file_size(path, ec) >= size)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

class PrivateCups {
 public:
  // Starts cupsd on a socket of its own and adds the queue; `why` says what failed.
  bool start(std::string& why) {
    const char* cupsd = "/usr/sbin/cupsd";
    if (::access(cupsd, X_OK) != 0 || ::access("/usr/sbin/lpadmin", X_OK) != 0 ||
        ::access("/usr/bin/lp", X_OK) != 0 || ::access("/usr/lib/cups/filter/gziptoany", X_OK) != 0) {
      why = "cups (cups-daemon, cups-client, cups-core-drivers) is not installed";
      return false;
    }
    for (const char* sub : {"etc", "spool", "tmp", "cache", "state", "out"}) fs::create_directories(at(sub));
    // The queue's filters run as another user, who must reach the spool and the output.
    fs::permissions(dir_.dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(at("out"), fs::perms::all);
    socket = at("cups.sock");
    output = at("out/job.out");
    qtest::write_file(at("etc/cupsd.conf"), "Listen " + socket +
                                                "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                                "<Location />\n  Order allow,deny\n  Allow all\n"
                                                "</Location>\n<Location /admin>\n  Order allow,deny\n"
                                                "  Allow all\n</Location>\n");
    qtest::write_file(at("etc/cups-files.conf"),
                      "ServerRoot " + at("etc") + "\nRequestRoot " + at("spool") + "\nTempDir " +
                          at("tmp") + "\nCacheDir " + at("cache") + "\nStateDir " + at("state") +
                          "\nErrorLog " + at("error_log") + "\nAccessLog " + at("access_log") +
                          "\nPageLog " + at("page_log") + "\nFileDevice Yes\nSystemGroup root\n");
    qtest::write_file(at("quendal.ppd"), kPassThroughPpd);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::execl(cupsd, cupsd, "-f", "-c", at("etc/cupsd.conf").c_str(), "-s",
              at("etc/cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pid_ < 0 || !AppearsSoon(socket)) {
      why = "cupsd did not start here: " + qtest::read_file(at("error_log"));
      return false;
    }
    qtest::Command add;
    add.program = "/usr/sbin/lpadmin";
    add.args = {"-p", "quendal", "-E", "-v", "file://" + output, "-P", at("quendal.ppd")};
    add.env = {{"CUPS_SERVER", socket}};
    qtest::Run r = qtest::run_program(add);
    if (r.status != 0) {
      why = "lpadmin failed: " + r.err;
      return false;
    }
    return true;
  }

  ~PrivateCups() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  std::string log() const { return qtest::read_file(at("error_log")); }
  std::string socket, output;

 private:
  std::string at(const std::string& name) const { return dir_.beside(name); }
  qtest::TempDrive dir_{"corvanda-cups"};
  pid_t pid_ = -1;
};

TEST(CorvandaCupsPrinting, APrintoutReachesThePrintQueueUnchanged) {
  PrivateCups cups;
  std::string why;
  if (!cups.start(why)) GTEST_SKIP() << why;
  Drive d;
  d.write("DOC.TXT", "line one\r\nline \x82 two\r\n");
  Machine m;
  m.devices = "LPT1 = | lp -d quendal\n";
  m.env = {{"CUPS_SERVER", cups.socket}};
  Result r = d.run("Alt+F p Wait(5000) y", {"DOC.TXT"}, m);
  EXPECT_EQ(r.status, 125) << r.err;
  EXPECT_EQ(r.first_with("failed"), nullptr) << "the queue took the job";
  const std::string expected = "      line one\r\n      line \x82 two\r\n\f";
  ASSERT_TRUE(AppearsSoon(cups.output, expected.size()))
      << "no job came out of the queue:\n" << cups.log();
  EXPECT_EQ(qtest::read_file(cups.output), expected);
}

}  // namespace
}  // namespace corvanda_test
