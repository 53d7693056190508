/*
 * Starts the built bundle as a separate process on a temporary home and checks what startup does
 * to its surroundings: the port, the data folder, the fonts folder, the display and older
 * processes. Apart from the busy-port case, a test waits for the font's path on standard error
 * before it looks at anything, then sends a signal and expects exit status 0. The port is fixed
 * and a starting instance kills processes named "tillora", so these tests disturb one another when
 * run at the same time.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/shell/startup/bundle_process.h"
#include "tests/support/display_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace startup_test {
namespace {

using test_support::FileExists;
using test_support::TempDir;
using test_support::WriteFile;

constexpr int kPort = 55239;

// createApplication: has run once the font's destination is logged.
std::string CopiedFont(const TempDir& home) { return BundleProcess::LibraryOf(home) + "/fonts/msyhl.ttc"; }
// WaitForError looks for the text anywhere in standard error, so the path alone is enough. It
// contains the temporary home, which ties the match to this start.
std::string ReadyLine(const TempDir& home) { return CopiedFont(home); }

// Connects over loopback. With no listener the connection is refused, which gives false without a
// time-out of its own.
bool PortAcceptsConnections() {
  const int socket_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(socket_fd);
  return connected;
}

// Creates the cache folder along with the data folder, so `name` may be "cache/entry" as well as a
// plain file name. Call it before Start(), since startup is what reads these files.
void WriteDataFile(const TempDir& home, const std::string& name, const std::string& content) {
  std::filesystem::create_directories(BundleProcess::DataFolderOf(home) + "/cache");
  WriteFile(BundleProcess::DataFolderOf(home) + "/" + name, content);
}

TEST(StartupTest, TerminationSignalsCloseTheWindowsAndEndWithStatusZero) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number);
    TempDir home;
    BundleProcess tillora(home);
    ASSERT_TRUE(tillora.Start());
    ASSERT_TRUE(tillora.WaitForError(ReadyLine(home))) << tillora.error_output();
    EXPECT_TRUE(PortAcceptsConnections());
    tillora.Signal(signal_number);
    // WaitForExit gives an empty optional on a time-out or a death by signal. That never equals 0,
    // so both fail here as well.
    EXPECT_EQ(tillora.WaitForExit(), 0) << tillora.error_output();
    EXPECT_FALSE(PortAcceptsConnections());
  }
}

TEST(StartupTest, ABusyPortEndsAtOnceAndTouchesNothing) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Lets the bind succeed while connections from an earlier test's instance still linger in
  // TIME_WAIT on this port.
  const int reuse = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  // Binding alone may not keep the port busy: Linux lets two sockets with SO_REUSEADDR share a
  // port as long as neither listens.
  ASSERT_EQ(listen(listener, 1), 0);

  TempDir home;
  // A normal start would act on this request and kill the sleeper below. Both must survive, which
  // shows that the port is checked before either step.
  WriteDataFile(home, "restart.ini", R"({"restart":1})");
  TempDir folder;
  const pid_t older = StartSleeperNamed(folder, "tillora");
  ASSERT_GT(older, 0);
  BundleProcess tillora(home);
  ASSERT_TRUE(tillora.Start());
  // The alert waits on the screen for somebody to press its button.
  ASSERT_TRUE(tillora.WaitForError("端口被占用，请检查后重新打开")) << tillora.error_output();
  const auto dialog = test_support::RunTool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^提示$"});
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(tillora.running());
  // xdotool prints one window id per line and the first is used; without a newline, find gives
  // npos and substr keeps the whole text. The window is activated first because the key press goes
  // to whichever window has the focus.
  ASSERT_TRUE(test_support::RunTool({"xdotool", "windowactivate", "--sync", dialog->substr(0, dialog->find('\n'))}));
  ASSERT_TRUE(test_support::RunTool({"xdotool", "key", "Return"}));
  EXPECT_EQ(tillora.WaitForExit(), 0);
  EXPECT_TRUE(FileExists(BundleProcess::DataFolderOf(home) + "/restart.ini"));
  EXPECT_TRUE(std::filesystem::is_empty(BundleProcess::LibraryOf(home) + "/fonts"));
  // With WNOHANG, 0 means the child is still running; a killed one would return its pid.
  EXPECT_EQ(waitpid(older, nullptr, WNOHANG), 0);  // Nobody was killed.
  kill(older, SIGKILL);
  waitpid(older, nullptr, 0);
  close(listener);
}

TEST(StartupTest, TheBundlesChineseFontGoesToTheLibrarysFonts) {
  TempDir home;
  const std::string bundled =
      std::filesystem::path(BundleProcess::BuiltExecutable()).parent_path().parent_path().string() +
      "/Resources/msyhl.ttc";
  // Both rounds share one home, so the second start finds the font the first one copied.
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "font already there");
    BundleProcess tillora(home);
    ASSERT_TRUE(tillora.Start());
    ASSERT_TRUE(tillora.WaitForError(ReadyLine(home))) << tillora.error_output();
    // The logged path names the destination and does not prove that the file exists yet.
    ASSERT_TRUE(test_support::WaitUntil([&] { return FileExists(CopiedFont(home)); }));
    EXPECT_EQ(test_support::ReadFile(CopiedFont(home)), test_support::ReadFile(bundled));
    // fontconfig, which reads that folder, knows it for a Chinese font.
    const auto families = test_support::RunTool({"fc-scan", "--format", "%{family}\n", CopiedFont(home)});
    ASSERT_TRUE(families);
    // A .ttc file can hold several faces and fc-scan prints a line for each, hence a search
    // instead of a comparison.
    EXPECT_NE(families->find("WenQuanYi Micro Hei"), std::string::npos) << *families;
    const auto languages = test_support::RunTool({"fc-scan", "--format", "%{lang}\n", CopiedFont(home)});
    ASSERT_TRUE(languages);
    EXPECT_NE(languages->find("zh-cn"), std::string::npos);
    tillora.Signal(SIGTERM);
    EXPECT_EQ(tillora.WaitForExit(), 0) << tillora.error_output();
  }
}

TEST(StartupTest, WithoutADisplayItShowsOnAVirtualOneAndServesAllTheSame) {
  TempDir home;
  // The script is the process started, with the bundle's executable as its argument, so the signal
  // and the exit status below are the script's.
  BundleProcess tillora(home, TILLORA_WITH_DISPLAY_SCRIPT);
  tillora.SetArguments({BundleProcess::BuiltExecutable()});
  tillora.Unset("DISPLAY");
  tillora.Unset("WAYLAND_DISPLAY");
  ASSERT_TRUE(tillora.Start());
  const std::string said = "showing on a virtual display of its own, :";
  ASSERT_TRUE(tillora.WaitForError(said)) << tillora.error_output();
  ASSERT_TRUE(tillora.WaitForError(ReadyLine(home))) << tillora.error_output();
  // Copied after the second wait, because the first can return before the digits behind the colon
  // have been read.
  const std::string output = tillora.error_output();
  const size_t number = output.find(said) + said.size();
  // For "own, :99" and a newline, `number` is the index of the first 9 and the length is 2, giving
  // ":99". Without digits the length is 0 and the result is ":", which the next check rejects.
  const std::string display = ":" + output.substr(number, output.find_first_not_of("0123456789", number) - number);
  EXPECT_NE(display, ":");
  EXPECT_TRUE(PortAcceptsConnections());
  // The main window is on the virtual display, with its title.
  EXPECT_TRUE(test_support::WaitUntil([&] {
    const auto windows = test_support::RunTool({"xwininfo", "-display", display, "-root", "-tree"});
    return windows && windows->find("\"Tillora商户端\"") != std::string::npos;
  }));
  tillora.Signal(SIGTERM);
  EXPECT_EQ(tillora.WaitForExit(), 0) << tillora.error_output();
  EXPECT_FALSE(PortAcceptsConnections());
  // The virtual display went with it.
  EXPECT_FALSE(test_support::RunTool({"xdpyinfo", "-display", display}));
}

TEST(StartupTest, RestartIniAsksForACleanDataFolder) {
  const struct {
    const char* restart_ini;
    bool cleaned;
  } cases[] = {
      {R"({"restart":1})", true},
      {R"({"restart":0})", false},
      {"not json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.restart_ini);
    TempDir home;
    WriteDataFile(home, "restart.ini", c.restart_ini);
    WriteDataFile(home, "window.ini", R"({"x":1,"y":2,"width":300,"height":200,"state":1})");
    WriteDataFile(home, "Print.ini", "{}");
    // The cache folder exists whether or not a clean took place, so this entry is what tells an
    // emptied cache from an untouched one.
    WriteDataFile(home, "cache/entry", "cached");
    BundleProcess tillora(home);
    ASSERT_TRUE(tillora.Start());
    ASSERT_TRUE(tillora.WaitForError(ReadyLine(home))) << tillora.error_output();
    // A clean removes restart.ini too, so the request does not carry over to the next start.
    for (const char* name : {"restart.ini", "window.ini", "Print.ini", "cache/entry"})
      EXPECT_EQ(FileExists(BundleProcess::DataFolderOf(home) + "/" + name), !c.cleaned) << name;
    // The framework makes the cache afresh after a clean.
    EXPECT_TRUE(std::filesystem::is_directory(BundleProcess::DataFolderOf(home) + "/cache"));
    tillora.Signal(SIGTERM);
    EXPECT_EQ(tillora.WaitForExit(), 0) << tillora.error_output();
  }
}

TEST(StartupTest, AnOlderInstanceIsKilledAndNoOtherProcess) {
  TempDir folder;
  const pid_t older = StartSleeperNamed(folder, "tillora");
  // Begins with the name being looked for, so matching by prefix would kill it too.
  const pid_t similar = StartSleeperNamed(folder, "tillorax");
  ASSERT_GT(older, 0);
  ASSERT_GT(similar, 0);
  TempDir home;
  BundleProcess tillora(home);
  ASSERT_TRUE(tillora.Start());
  ASSERT_TRUE(tillora.WaitForError(ReadyLine(home))) << tillora.error_output();
  int status = 0;
  // The sleeper is this process's child, so once killed it stays a zombie until reaped here and
  // its status can still be read.
  ASSERT_EQ(waitpid(older, &status, 0), older);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(waitpid(similar, nullptr, WNOHANG), 0);
  tillora.Signal(SIGTERM);
  EXPECT_EQ(tillora.WaitForExit(), 0) << tillora.error_output();
  kill(similar, SIGKILL);
  waitpid(similar, nullptr, 0);
}

}  // namespace
}  // namespace startup_test
