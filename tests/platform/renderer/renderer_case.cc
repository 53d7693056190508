/*
 * Keeps a table from case names to functions, filled by the registrars and read by FindCase;
 * registering a name again replaces the earlier function.
 */
#include "tests/platform/renderer/renderer_case.h"

#include <map>

namespace renderer_test {
namespace {

std::map<std::string, CaseBody>& Cases() {
  // Created on first use, so registrars in different source files can run in whatever order.
  static auto* cases = new std::map<std::string, CaseBody>();
  return *cases;
}

}  // namespace

CaseRegistrar::CaseRegistrar(const char* name, CaseBody body) { Cases()[name] = body; }

CaseBody FindCase(const std::string& name) {
  const auto it = Cases().find(name);
  return it == Cases().end() ? nullptr : it->second;
}

}  // namespace renderer_test
