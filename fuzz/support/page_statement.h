// What a statement that a service runs in the page does there: it is run by
// JavaScriptCore in a script context whose one function of its own (named as
// the page names it, "console.log" or "web_message") records its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fuzz_support {

struct PageArgument {
  bool is_string;
  std::u16string text;  // The string, or the number written by the script engine.
  bool operator==(const PageArgument& o) const { return is_string == o.is_string && text == o.text; }
};
using PageCall = std::vector<PageArgument>;

// The calls of `function` that `statement` made, in order; none when it is
// no valid script, throws, or touches anything else of the page.
std::optional<std::vector<PageCall>> RunInPage(const std::u16string& statement, const std::string& function);

PageArgument Text(const std::u16string& text);
PageArgument Number(const std::u16string& text);

// Whether `statement` is exactly one call of `function` with `arguments`.
bool IsOneCall(const std::u16string& statement, const std::string& function, const PageCall& arguments);

}  // namespace fuzz_support
