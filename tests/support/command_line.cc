/*
 * Puts the program's name ahead of the caller's arguments, because CEF takes the first entry as
 * the program.
 */
#include "tests/support/command_line.h"

namespace test_support {

CefRefPtr<CefCommandLine> MakeCommandLine(std::vector<const char*> args) {
  args.insert(args.begin(), "tillora");
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::CreateCommandLine();
  command_line->InitFromArgv(static_cast<int>(args.size()), args.data());
  return command_line;
}

}  // namespace test_support
