/*
 * Reads values back out of a page through its console: a script logs the value behind a numbered
 * tag, and the main loop runs until the client has recorded a message that starts with that tag.
 * Parsed() builds its expression on top of this, while PngSize() works on the picture's bytes
 * alone.
 */
#include "tests/shell/tooling/tooling_fixture.h"

#include <json/json.h>

#include "tests/support/wait_until.h"

namespace tooling_test {

std::string ToolingTest::Evaluate(const std::string& expression) {
  static int serial = 0;
  // The client keeps older messages, so each call needs a tag of its own. The colon ends the
  // number: "answer 1: " does not match a message that begins "answer 10: ".
  const std::string tag = "answer " + std::to_string(++serial) + ": ";
  client_->browser()->GetMainFrame()->ExecuteJavaScript("console.log('" + tag + "' + String(" + expression + "));", "",
                                                        0);
  std::string answer = "<no answer>";
  test_support::RunMainLoopUntil([&] {
    for (const std::string& message : client_->console) {
      if (message.compare(0, tag.size(), tag) == 0) {
        answer = message.substr(tag.size());
        return true;
      }
    }
    return false;
  });
  return answer;
}

std::string ToolingTest::Parsed(const std::string& html) {
  return Evaluate("new DOMParser().parseFromString(" + Json::valueToQuotedString(html.c_str()) +
                  ", 'text/html').documentElement.outerHTML");
}

std::string ToolingTest::PngSize(const std::string& png) {
  // The header chunk follows the eight-byte signature: its length and type,
  // then width and height as big-endian 32-bit numbers.
  auto number = [&](size_t at) {
    uint32_t value = 0;
    for (size_t i = at; i < at + 4 && i < png.size(); ++i)
      value = value << 8 | static_cast<unsigned char>(png[i]);
    return std::to_string(value);
  };
  // The height ends at byte 23, so anything under 24 bytes cannot hold both numbers.
  return png.size() < 24 ? "not a picture" : number(16) + "x" + number(20);
}

}  // namespace tooling_test
