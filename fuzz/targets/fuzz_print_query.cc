// A print request as the router hands it to the print handler: the claim,
// the answer codes, the Print.ini round trip, the console echo run in the
// querying frame and the orders queued, with the printers stood in for;
// each queued order's report and printer reply reach the page as one call.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/support/check.h"
#include "services/window/window_command.h"
#include "fuzz/support/data_folder.h"
#include "fuzz/support/page_statement.h"
#include "fuzz/support/request_json.h"
#include "services/netprint/net_printer_dispatch.h"
#include "services/print/print_handler.h"
#include "services/printjob/print_statements.h"
#include "services/usb/print_manger.h"
#include "services/usb/printer_dispatch.h"
#include "tests/support/recording_browser.h"

namespace {

using fuzz_support::Find;
using fuzz_support::IsOneCall;
using fuzz_support::Number;
using fuzz_support::ParseRequest;
using fuzz_support::Text;
using test_support::RecordingBrowser;
using test_support::RecordingCallback;

struct Order {
  // The length is enough, as CheckOrders compares nothing else.
  size_t length;
};

std::u16string AsPageGetsIt(const std::string& utf8) { return CefString(utf8).ToString16(); }

// The statement a page call sent to `page` as its only script.
std::u16string OnlyStatement(RecordingBrowser& page) {
  const std::vector<std::string> scripts = page.frame()->Scripts();
  FUZZ_CHECK(scripts.size() == 1, "a report is one statement");
  return AsPageGetsIt(scripts.front());
}

// The outcome of a job reaches the page with the order's own texts in it,
// as the print queues report it.
void CheckPrintReport(const std::string& tokenid, const std::string& scope) {
  // Each report gets a fresh browser, because OnlyStatement accepts exactly one script and the
  // querying browser's scripts are counted separately as echoes.
  CefRefPtr<RecordingBrowser> page = new RecordingBrowser(4);
  client::print_js::SendPrintToJS(page, tokenid, "打印成功", scope, 1);
  // The status must arrive as a number: a quoted "1" would be recorded with is_string set and
  // compare unequal to Number(u"1").
  FUZZ_CHECK(IsOneCall(OnlyStatement(*page), "print_message",
                       {Text(AsPageGetsIt(tokenid)), Text(u"打印成功"), Text(AsPageGetsIt(scope)), Number(u"1")}),
             "a print report is one print_message call with the order's texts");
}

// A network printer answers with any bytes; here the order's own.
void CheckPrinterReply(int messageid, const unsigned char* bytes, int length) {
  CefRefPtr<RecordingBrowser> page = new RecordingBrowser(4);
  // PushScopeToIP has already ruled out a negative length, which this cast would turn into a huge
  // size.
  const std::string reply(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  client::print_js::SendRevToJS(page, messageid, reply);
  // A reply of "OK", a zero byte and "x" must arrive as "OK". Without a zero byte find gives npos,
  // and substr keeps the whole reply.
  FUZZ_CHECK(IsOneCall(OnlyStatement(*page), "NetReceiveDate",
                       {Number(AsPageGetsIt(std::to_string(messageid))),
                        Text(AsPageGetsIt(reply.substr(0, reply.find('\0'))))}),
             "a printer's reply is one NetReceiveDate call with the reply up to its first zero byte");
}

// Takes the place of the USB dispatcher: an order is checked, remembered by its length and
// reported to a page at once, inside the handler's own call. Each push returns true, so the
// handler never sees one refused here.
class RecordingUsb : public client::LocalPrintDispatch::PrinterDispatch {
 public:
  RecordingUsb() : PrinterDispatch(nullptr) {}
  bool PushScopeToLocal(std::string, std::string, const unsigned char* bytes, int length,
                        CefRefPtr<CefMessageRouterBrowserSide::Callback>, CefRefPtr<CefBrowser>, int,
                        std::string tokenid, std::string scope) override {
    // A null pointer is accepted only together with a length of zero.
    FUZZ_CHECK(length >= 0 && (length == 0 || bytes), "an order's bytes are there");
    orders.push_back({static_cast<size_t>(length)});
    CheckPrintReport(tokenid, scope);
    return true;
  }
  std::vector<Order> orders;
};

// Does the same for network orders and also plays the printer's answer, sending the order's bytes
// back under its messageid.
class RecordingNet : public client::NetPrintDispatch::NetPrinterDispatch {
 public:
  bool PushScopeToIP(std::string, const unsigned char* bytes, int length,
                     CefRefPtr<CefMessageRouterBrowserSide::Callback>, CefRefPtr<CefBrowser>, int messageid,
                     std::string tokenid, std::string scope) override {
    FUZZ_CHECK(length >= 0 && (length == 0 || bytes), "an order's bytes are there");
    orders.push_back({static_cast<size_t>(length)});
    CheckPrintReport(tokenid, scope);
    CheckPrinterReply(messageid, bytes, length);
    return true;
  }
  std::vector<Order> orders;
};

// The decoded length of each order holds at most three bytes for every four
// characters of its "control"; orders are queued in array order.
void CheckOrders(const Json::Value* orders, const std::vector<Order>& queued) {
  // A null pointer stands for an absent member, so that case too must have queued nothing.
  if (!orders || !orders->isArray()) {
    FUZZ_CHECK(queued.empty(), "orders that are no array queue nothing");
    return;
  }
  // The handler may pass over orders, so the queued ones need only be a subsequence of the array.
  // Each is matched to the earliest order it fits, which leaves the most orders for the rest. With
  // controls of 4 and 8 characters the limits are 3 and 6 bytes: a single queued length of 6 skips
  // the first, matches the second, and next ends at 1.
  size_t next = 0;
  for (const Json::Value& order : *orders) {
    const Json::Value* control = Find(order, "control");
    if (!control || !control->isString())
      continue;
    // The division comes first, so an incomplete last group adds nothing: 7 characters allow 3
    // bytes.
    if (next < queued.size() && queued[next].length <= control->asString().size() / 4 * 3)
      ++next;
  }
  FUZZ_CHECK(next == queued.size(), "every queued order comes from an order with a control text within its bound");
}

}  // namespace

// Runs one request through a new handler with recording dispatchers, then works out from a
// separate parse what the claim, answer, echo and orders should have been. The manager alone is
// kept from input to input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static client::Print::PrintManger manager;
  const std::string print_ini = fuzz_support::DataFolder() + "/Print.ini";
  // A list saved by an earlier input would let a read succeed where 1007 is expected, and the
  // result would depend on more than the input at hand.
  unlink(print_ini.c_str());

  const CefString request(std::string(reinterpret_cast<const char*>(data), size));
  RecordingUsb usb;
  RecordingNet net;
  client::Print::Handler handler(&manager, &usb, &net);
  CefRefPtr<RecordingBrowser> querying = new RecordingBrowser(2);
  CefRefPtr<RecordingCallback> callback = new RecordingCallback();
  const bool claimed = handler.OnQuery(querying, querying->GetMainFrame(), 1, request, false, callback);

  // The handler reads the request up to its first NUL, as wide text.
  const std::string whole = request.ToString();
  // Taken back from the CefString and not from data, so the checks judge the text as the
  // conversion left it, ill-formed bytes included.
  const std::string text = whole.substr(0, whole.find('\0'));
  const std::optional<Json::Value> root = ParseRequest(text);
  // The word may stand anywhere, even in text that is not JSON; such a request is still claimed,
  // and then answered with 1002.
  const bool mentions = text.find("Printer") != std::string::npos;
  // Only an object can show that it is meant for someone else. {"a":"Printer"} holds the word but
  // not the member and is left alone, while ["Printer"] is no object, so it is claimed, unless it
  // is a window command, and gets 1001.
  const bool others = (root && root->isObject() && !root->isMember("Printer")) ||
                      client::window_test::IsWindowCommand(text);
  FUZZ_CHECK(claimed == (mentions && !others), "claims exactly the print requests");
  const std::vector<RecordingCallback::Answer> answers = callback->Answers();
  const std::vector<std::string> echoes = querying->frame()->Scripts();
  if (!claimed) {
    FUZZ_CHECK(answers.empty() && echoes.empty(), "a request left alone is not answered");
    return 0;
  }
  FUZZ_CHECK(answers.size() == 1, "a claimed request is answered once, at once");
  const RecordingCallback::Answer& answer = answers.front();
  const Json::Value* printer = root ? Find(*root, "Printer") : nullptr;
  if (!root) {
    FUZZ_CHECK(!answer.success && answer.error_code == 1002 && answer.text == "request json error", "not JSON: 1002");
  } else if (!printer) {
    FUZZ_CHECK(!answer.success && answer.error_code == 1001 && answer.text == "request json is null error",
               "no print member: 1001");
  } else if (Find(*printer, "readprintlist") && !Find(*printer, "saveprintlist")) {
    // Print.ini was removed above, so only a save in the same request can give the read something
    // to find.
    FUZZ_CHECK(!answer.success && answer.error_code == 1007 && answer.text == "read file or date equit to 1024 error",
               "reading a Print.ini never saved: 1007");
  } else {
    // This covers a "Printer" value with no known member, and one that is no object at all, since
    // Find then returns null for each name.
    FUZZ_CHECK(answer.success, "a print request that can be done succeeds");
  }
  // Past this return printer is not null: a failed parse and an absent member were both checked
  // above to be failures.
  if (!answer.success) {
    FUZZ_CHECK(echoes.empty(), "a failure is not echoed");
    return 0;
  }

  const std::optional<Json::Value> reply = ParseRequest(answer.text);
  FUZZ_CHECK(reply && (reply->isNull() || reply->isArray()), "the answer is null or an array");
  if (const Json::Value* saved = Find(*printer, "saveprintlist")) {
    if (saved->isString() && Find(*printer, "readprintlist")) {
      // The read result is expected as the last item. For a null reply size() is 0 and the index
      // wraps to the largest value; the const lookup then yields a null value, and the check below
      // fails without reading outside the array.
      const Json::Value& item = (*reply)[reply->size() - 1];
      FUZZ_CHECK(Find(item, "readprintlist") && (*Find(item, "readprintlist")).asString() == saved->asString(),
                 "Print.ini reads back what was saved");
    }
  }
  // Print reports went to browsers of their own, so they do not add to this count.
  FUZZ_CHECK(echoes.size() == 1, "a success is echoed once in the querying frame");
  FUZZ_CHECK(IsOneCall(AsPageGetsIt(echoes.front()), "console.log", {Text(AsPageGetsIt(answer.text))}),
             "the echo is one console.log call with the answer as its text");
  CheckOrders(Find(*printer, "printorder"), usb.orders);
  CheckOrders(Find(*printer, "netprintorder"), net.orders);
  return 0;
}
