#include "shell/response_filter_test.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "include/cef_command_line.h"
#include "shell/client_switches.h"

namespace client {
namespace response_filter_test {
namespace {

const char kTestUrlPath[] = "http://tests/response_filter";
const char kFindString[] = "REPLACE_THIS_STRING";
const char kReplaceString[] = "This is the replaced string!";
// Room for a few replacements beyond the input's own size.
constexpr size_t kSpareOutputAllowance = 120;

// Replaces every occurrence of the find string, numbering the replacements.
// A match may run across inputs; its matched bytes are held as a count. What
// does not fit into an output buffer comes first in the next one; the bytes
// held back are written once the body has ended (the empty input).
class FindReplaceResponseFilter : public CefResponseFilter {
 public:
  bool InitFilter() override {
    spare_output_allowance_ = kSpareOutputAllowance;
    return true;
  }

  cef_response_filter_status_t Filter(void* data_in, size_t data_in_size, size_t& data_in_read, void* data_out,
                                      size_t data_out_size, size_t& data_out_written) override {
    data_in_read = data_in_size;
    data_out_written = 0;
    out_ = static_cast<char*>(data_out);
    out_size_ = data_out_size;
    out_written_ = &data_out_written;

    std::string held;
    held.swap(carry_over_);
    const size_t expected = spare_output_allowance_ + data_in_size + held.size();
    if (data_out_size < expected)
      carry_over_.reserve(expected - data_out_size);
    Write(held);

    const char* input = static_cast<const char*>(data_in);
    for (size_t i = 0; i < data_in_size; ++i)
      Take(input[i]);
    if (data_in_size == 0 && match_length_ > 0)
      FlushPartialMatch();
    return match_length_ > 0 || !carry_over_.empty() ? RESPONSE_FILTER_NEED_MORE_DATA : RESPONSE_FILTER_DONE;
  }

 private:
  static constexpr size_t kFindLength = sizeof(kFindString) - 1;

  void Take(char c) {
    if (c == kFindString[match_length_]) {
      if (++match_length_ == kFindLength) {
        Write(std::to_string(++replacement_count_) + ". " + kReplaceString);
        match_length_ = 0;
      }
      return;
    }
    // The byte that ended a partial match is not tried as the start of a new one.
    FlushPartialMatch();
    Write(std::string(1, c));
  }

  void FlushPartialMatch() {
    Write(std::string(kFindString, match_length_));
    match_length_ = 0;
  }

  void Write(const std::string& text) {
    const size_t room = std::min(text.size(), out_size_ - *out_written_);
    if (room > 0)
      std::memcpy(out_ + *out_written_, text.data(), room);
    *out_written_ += room;
    carry_over_.append(text, room, std::string::npos);
  }

  size_t match_length_ = 0;
  size_t spare_output_allowance_ = 0;
  std::string carry_over_;
  size_t replacement_count_ = 0;
  // The output of the call in progress.
  char* out_ = nullptr;
  size_t out_size_ = 0;
  size_t* out_written_ = nullptr;

  IMPLEMENT_REFCOUNTING(FindReplaceResponseFilter);
};

// Copies what fits and reports only that much as read, so the rest comes
// again with the next call.
class PassThruResponseFilter : public CefResponseFilter {
 public:
  bool InitFilter() override { return true; }

  cef_response_filter_status_t Filter(void* data_in, size_t data_in_size, size_t& data_in_read, void* data_out,
                                      size_t data_out_size, size_t& data_out_written) override {
    data_out_written = std::min(data_in_size, data_out_size);
    data_in_read = data_out_written;
    if (data_out_written > 0)
      std::memcpy(data_out, data_in, data_out_written);
    return RESPONSE_FILTER_DONE;
  }

  IMPLEMENT_REFCOUNTING(PassThruResponseFilter);
};

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

CefRefPtr<CefResponseFilter> GetResourceResponseFilter(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                       CefRefPtr<CefRequest> request, CefRefPtr<CefResponse>) {
  const std::string url = request->GetURL().ToString();
  if (StartsWith(url, kTestUrlPath))
    return new FindReplaceResponseFilter();
  CefRefPtr<CefCommandLine> command_line = CefCommandLine::GetGlobalCommandLine();
  if (command_line->HasSwitch(switches::kFilterURL) &&
      StartsWith(url, command_line->GetSwitchValue(switches::kFilterURL).ToString()))
    return new PassThruResponseFilter();
  return nullptr;
}

}  // namespace response_filter_test
}  // namespace client
