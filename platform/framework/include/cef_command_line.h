// The command line: a program, switches ("--name" or "--name=value", in the
// order given) and plain arguments. A lone "--" ends the switches.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "include/base/cef_ref_counted.h"
#include "include/cef_string.h"

class CefCommandLine : public virtual CefBaseRefCounted {
 public:
  using ArgumentList = std::vector<CefString>;
  using SwitchMap = std::map<CefString, CefString>;

  static CefRefPtr<CefCommandLine> CreateCommandLine();
  // The process's own command line, set when the framework starts.
  static CefRefPtr<CefCommandLine> GetGlobalCommandLine();

  bool IsValid() const { return true; }
  bool IsReadOnly() const { return false; }
  CefRefPtr<CefCommandLine> Copy() const;

  void InitFromArgv(int argc, const char* const* argv);
  void Reset();

  // Program, switches in the order they were added, then arguments.
  void GetArgv(std::vector<CefString>& argv) const;
  CefString GetCommandLineString() const;
  CefString GetProgram() const { return program_; }
  void SetProgram(const CefString& program) { program_ = program.ToString(); }

  bool HasSwitches() const { return !switches_.empty(); }
  bool HasSwitch(const CefString& name) const;
  // The value of the last switch of that name; empty when absent.
  CefString GetSwitchValue(const CefString& name) const;
  void GetSwitches(SwitchMap& switches) const;
  void AppendSwitch(const CefString& name);
  void AppendSwitchWithValue(const CefString& name, const CefString& value);

  bool HasArguments() const { return !arguments_.empty(); }
  void GetArguments(ArgumentList& arguments) const;
  void AppendArgument(const CefString& argument);

 private:
  CefCommandLine() = default;

  std::string program_;
  std::vector<std::pair<std::string, std::string>> switches_;
  std::vector<std::string> arguments_;

  IMPLEMENT_REFCOUNTING(CefCommandLine);
};
