/*
 * Maps message kinds to user message names and back through one table, and builds the identifier
 * of a browser's main frame. A kind must have its entry in the table to be found in either
 * direction.
 */
#include "platform/framework/ipc/protocol.h"

#include <cstring>

namespace ipc {
namespace {

struct KindNameEntry {
  uint32_t kind;
  const char* name;
};

constexpr KindNameEntry kKindNames[] = {
    {kProcessMessageToRenderer, "tillora.ProcessMessageToRenderer"},
    {kExecuteJavaScript, "tillora.ExecuteJavaScript"},
    {kLoadUrl, "tillora.LoadUrl"},
    {kGetSource, "tillora.GetSource"},
    {kGetText, "tillora.GetText"},
    {kFrameDocument, "tillora.FrameDocument"},
    {kFrameGone, "tillora.FrameGone"},
    {kProcessMessageToBrowser, "tillora.ProcessMessageToBrowser"},
    {kConsoleMessage, "tillora.ConsoleMessage"},
    {kEditableFocus, "tillora.EditableFocus"},
};

}  // namespace

const char* KindName(uint32_t kind) {
  for (const KindNameEntry& entry : kKindNames) {
    if (entry.kind == kind)
      return entry.name;
  }
  return nullptr;
}

// A null name matches nothing. 0 can stand for "unknown" because the kinds start at 1.
uint32_t KindOfName(const char* name) {
  for (const KindNameEntry& entry : kKindNames) {
    if (name && std::strcmp(entry.name, name) == 0)
      return entry.kind;
  }
  return 0;
}

int64_t MainFrameIdentifier(int browser_id) {
  // WebKit's frame identifiers count up from small numbers in both halves.
  return static_cast<int64_t>(0x7ffe000000000000) | static_cast<uint32_t>(browser_id);
}

}  // namespace ipc
