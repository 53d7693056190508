/*
 * Parses, stores and rebuilds a command line as a program name, a list of switches and a list of
 * plain arguments. Parsing sorts each word into one of the lists, and GetArgv writes them back
 * with the switches first. Switches are kept in the order added, with duplicates, so lookups
 * decide which one counts. One shared instance is created on first request under the framework
 * lock.
 */
#include "include/cef_command_line.h"

#include "platform/framework/src/framework_state.h"

CefRefPtr<CefCommandLine> CefCommandLine::CreateCommandLine() { return new CefCommandLine(); }

CefRefPtr<CefCommandLine> CefCommandLine::GetGlobalCommandLine() {
  cef_internal::FrameworkState& state = cef_internal::State();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.global_command_line)
    state.global_command_line = CreateCommandLine();
  // Callers share this object, so a change made through it is seen by the others; Copy gives an
  // independent one.
  return state.global_command_line;
}

CefRefPtr<CefCommandLine> CefCommandLine::Copy() const {
  CefRefPtr<CefCommandLine> copy = CreateCommandLine();
  copy->program_ = program_;
  copy->switches_ = switches_;
  copy->arguments_ = arguments_;
  return copy;
}

void CefCommandLine::Reset() {
  program_.clear();
  switches_.clear();
  arguments_.clear();
}

// Replaces earlier contents, even when the input is empty. A null entry is read as an empty
// string.
void CefCommandLine::InitFromArgv(int argc, const char* const* argv) {
  Reset();
  if (argc <= 0 || !argv)
    return;
  program_ = argv[0] ? argv[0] : "";
  bool switches_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i] ? argv[i] : "";
    if (switches_done) {
      arguments_.push_back(arg);
    } else if (arg == "--") {
      // A bare "--" is not stored; each later word becomes an argument, even one that starts with
      // dashes.
      switches_done = true;
    } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
      // Splits at the first equals sign, so "--a=b=c" gives the name "a" and the value "b=c".
      const size_t equals = arg.find('=');
      if (equals == std::string::npos)
        switches_.emplace_back(arg.substr(2), "");
      else
        switches_.emplace_back(arg.substr(2, equals - 2), arg.substr(equals + 1));
    } else {
      arguments_.push_back(arg);
    }
  }
}

void CefCommandLine::GetArgv(std::vector<CefString>& argv) const {
  argv.clear();
  argv.emplace_back(program_);
  // A switch with an empty value is written without an equals sign, so "--name=" comes back as
  // "--name".
  for (const auto& [name, value] : switches_)
    argv.emplace_back(value.empty() ? "--" + name : "--" + name + "=" + value);
  for (const auto& argument : arguments_)
    argv.emplace_back(argument);
}

CefString CefCommandLine::GetCommandLineString() const {
  std::vector<CefString> argv;
  GetArgv(argv);
  std::string text;
  for (const auto& arg : argv) {
    if (!text.empty())
      text += ' ';
    text += arg.ToString();
  }
  return text;
}

bool CefCommandLine::HasSwitch(const CefString& name) const {
  const std::string key = name.ToString();
  for (const auto& entry : switches_) {
    if (entry.first == key)
      return true;
  }
  return false;
}

CefString CefCommandLine::GetSwitchValue(const CefString& name) const {
  const std::string key = name.ToString();
  // Searches from the end, so the switch added last wins.
  for (auto it = switches_.rbegin(); it != switches_.rend(); ++it) {
    if (it->first == key)
      return it->second;
  }
  return CefString();
}

void CefCommandLine::GetSwitches(SwitchMap& switches) const {
  // Later duplicates overwrite earlier ones, which agrees with GetSwitchValue.
  for (const auto& [name, value] : switches_)
    switches[name] = value;
}

void CefCommandLine::AppendSwitch(const CefString& name) { switches_.emplace_back(name.ToString(), ""); }

void CefCommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value) {
  switches_.emplace_back(name.ToString(), value.ToString());
}

void CefCommandLine::GetArguments(ArgumentList& arguments) const {
  for (const auto& argument : arguments_)
    arguments.emplace_back(argument);
}

void CefCommandLine::AppendArgument(const CefString& argument) { arguments_.push_back(argument.ToString()); }
