/*
 * Checks the command line class in both directions: parsing an argv into program, switches and
 * arguments, and building an argv from appended switches.
 */
#include "include/cef_command_line.h"

#include <gtest/gtest.h>

namespace {

// Converts to std::string so that whole argument lists can be compared in one expectation.
std::vector<std::string> Argv(CefRefPtr<CefCommandLine> command_line) {
  std::vector<CefString> argv;
  command_line->GetArgv(argv);
  return std::vector<std::string>(argv.begin(), argv.end());
}

TEST(CommandLineTest, ParsesSwitchesValuesAndArguments) {
  // The url value contains a second "=", so the split has to be at the first one. After the bare
  // "--" nothing is read as a switch, which leaves file.txt and --not-a-switch as the two
  // arguments.
  const char* argv[] = {"/app/tillora", "--url=http://x/?a=b", "--hide-controls", "file.txt",
                        "--type=", "--", "--not-a-switch"};
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(7, argv);

  EXPECT_EQ(command_line->GetProgram().ToString(), "/app/tillora");
  EXPECT_EQ(command_line->GetSwitchValue("url").ToString(), "http://x/?a=b");
  EXPECT_TRUE(command_line->HasSwitch("hide-controls"));
  EXPECT_TRUE(command_line->GetSwitchValue("hide-controls").empty());
  EXPECT_TRUE(command_line->HasSwitch("type"));
  EXPECT_FALSE(command_line->HasSwitch("not-a-switch"));
  CefCommandLine::ArgumentList arguments;
  command_line->GetArguments(arguments);
  ASSERT_EQ(arguments.size(), 2u);
  EXPECT_EQ(arguments[0].ToString(), "file.txt");
  EXPECT_EQ(arguments[1].ToString(), "--not-a-switch");
}

TEST(CommandLineTest, AppendedSwitchesKeepTheirOrderAndTheLastValueWins) {
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->SetProgram("prog");
  command_line->AppendSwitch("b");
  command_line->AppendSwitchWithValue("a", "1");
  command_line->AppendSwitchWithValue("a", "2");
  // Both values of a stay in the argv in the order appended, while a lookup by name gives the
  // later one, 2.
  EXPECT_EQ(Argv(command_line), (std::vector<std::string>{"prog", "--b", "--a=1", "--a=2"}));
  EXPECT_EQ(command_line->GetSwitchValue("a").ToString(), "2");
  EXPECT_EQ(Argv(command_line->Copy()), Argv(command_line));
}

}  // namespace
