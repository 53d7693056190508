// What makes a page request a window command.
#pragma once

#include <string>

namespace client {
namespace window_test {

// A text that begins with "WindowTest." is a window command, whatever words
// its argument holds (a URL may well mention Printer or WebSocket): the
// other handlers leave it to the window handler.
inline bool IsWindowCommand(const std::string& text) { return text.rfind("WindowTest.", 0) == 0; }

}  // namespace window_test
}  // namespace client
