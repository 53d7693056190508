/*
 * Answers the page's printer queries. OnQuery claims a JSON request by its "Printer" member and
 * works through its commands in a fixed order: save the printer list, read it back, queue the USB
 * orders, queue the network orders, then list the printers if asked. A failed save or read ends
 * the request before any order is queued. The answer is given on the calling thread, except that
 * listing moves it to the file thread.
 */
#include "services/print/print_handler.h"

#include <functional>
#include <optional>
#include <vector>

#include "include/cef_frame.h"
#include "include/wrapper/cef_closure_task.h"
#include "services/js/js_string.h"
#include "services/netprint/net_printer_dispatch.h"
#include "services/print/base64_decode.h"
#include "services/print/print_order_values.h"
#include "services/usb/print_manger.h"
#include "services/usb/printer_dispatch.h"
#include "services/window/window_command.h"
#include "shell/file_info_util.h"
#include "shell/json_util.h"
#include "shell/string_convert_util.h"
#include "shell/window_helper.h"

namespace client {
namespace Print {

namespace {

// Serves both as the quick text search and as the key of the parsed request.
const char kClaimWord[] = "Printer";
// The room offered to getEumePrints; PrinterList indexes the table by the count it returns, so
// that count must not exceed this.
const int kPrinterTableSize = 256;

// Empty when the data folder is unknown, so nothing lands in the root.
std::string PrintIniPath() {
  const std::string folder = WindowHelper::GetDataFolderPath();
  return folder.empty() ? std::string() : folder + "/Print.ini";
}

bool SavePrintList(const std::string& content) {
  const std::string path = PrintIniPath();
  return !path.empty() && SaveFileInfo(content, path);
}

bool ReadPrintList(std::string& content) {
  const std::string path = PrintIniPath();
  return !path.empty() && ReadFileInfo(content, path);
}

// The printer bytes of one order, decoded from its Base64 "control"; false
// when the order has none.
bool DecodeControl(const Json::Value& order, std::vector<unsigned char>& bytes) {
  const Json::Value& control = Member(order, "control");
  if (!control.isString())
    return false;
  const std::string text = control.asString();
  // The extra byte keeps the pointer non-null for an empty text, since BASE64_Decode only computes
  // a bound when `out` is null. Decoding never needs more than three quarters of the text's size.
  std::vector<char> decoded(text.size() + 1);
  const int length = BASE64_Decode(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                                   decoded.data());
  // A length of 0 is no failure: an order whose "control" is empty is still queued, without bytes.
  if (length < 0)
    return false;
  bytes.assign(decoded.begin(), decoded.begin() + length);
  return true;
}

using QueueOrder = std::function<void(const Json::Value& order, const std::vector<unsigned char>& bytes)>;

// An order that cannot be decoded is skipped without a word and the ones after it still go out;
// anything but an array queues nothing.
void ForEachOrder(const Json::Value& orders, const QueueOrder& queue) {
  if (!orders.isArray())
    return;
  for (const Json::Value& order : orders) {
    std::vector<unsigned char> bytes;
    if (DecodeControl(order, bytes))
      queue(order, bytes);
  }
}

// The {"printlist": ...} item of the reply.
Json::Value PrinterList(PrintManger* manager) {
  std::vector<Json::Value> table(kPrinterTableSize);
  const int count = manager->getEumePrints(table.data());
  // Starts as null and becomes an array at the first append, so with no printers the page receives
  // null instead of an empty array.
  Json::Value list;
  for (int i = 0; i < count; ++i)
    list.append(table[static_cast<size_t>(i)]);
  Json::Value item(Json::objectValue);
  item["printlist"] = list;
  return item;
}

// The items asked for, in their order; null when there are none.
Json::Value Reply(const Json::Value* list_item, const std::optional<Json::Value>& read_item) {
  Json::Value reply;
  if (list_item)
    reply.append(*list_item);
  if (read_item)
    reply.append(*read_item);
  return reply;
}

// The answer is also written to the querying frame's console.
void Answer(CefRefPtr<CefFrame> frame,
            CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
            const Json::Value& reply) {
  const std::string answer = json_util::WriteCompact(reply);
  // The literal is in single quotes, so those are what gets escaped; the JSON's own double quotes
  // can stay. Without a frame only this log line is lost.
  if (frame)
    frame->ExecuteJavaScript("console.log('" + EscapeJsString(answer, '\'') + "')", frame->GetURL(), 0);
  callback->Success(s2ws(answer));
}

}  // namespace

// The pointers are kept as given. Where one is null, OnQuery takes the process-wide instance at
// the moment it needs it.
Handler::Handler(PrintManger* manager,
                 LocalPrintDispatch::PrinterDispatch* usb_dispatch,
                 NetPrintDispatch::NetPrinterDispatch* net_dispatch)
    : m_manager(manager), m_usbDispatch(usb_dispatch), m_netDispatch(net_dispatch) {}

// Returning false offers the query to the router's other handlers, so it must happen before the
// callback is used. Returning true claims the query, and each such path has to answer the callback
// or have a task do so.
bool Handler::OnQuery(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      int64_t,
                      const CefString& request,
                      bool,
                      CefRefPtr<Callback> callback) {
  const std::string text = ws2s(request.ToWString());
  // A search in the raw text spares parsing requests that are meant for others.
  if (text.find(kClaimWord) == std::string::npos || window_test::IsWindowCommand(text))
    return false;
  const std::optional<Json::Value> root = json_util::Parse(text);
  if (!root) {
    callback->Failure(1002, "request json error");
    return true;
  }
  // Another handler's request that merely mentions the word.
  if (root->isObject() && !root->isMember(kClaimWord))
    return false;
  const Json::Value& printer = Member(*root, kClaimWord);
  // {"Printer": null} has the key, so it is claimed, but it carries no commands and fails here.
  if (printer.isNull()) {
    callback->Failure(1001, "request json is null error");
    return true;
  }

  // A command counts as given when its member is not null, whatever its value: "printlist": 0 asks
  // for the list too.
  const bool list_asked = !Member(printer, "printlist").isNull();
  // Saving comes before reading, so a request with both commands gets back what it has just saved.
  if (!Member(printer, "saveprintlist").isNull() && !SavePrintList(ReadText(printer, "saveprintlist"))) {
    callback->Failure(1003, "save file error");
    return true;
  }
  // Stays without a value when no reading was asked for, and the reply then has no such item.
  std::optional<Json::Value> read_item;
  if (!Member(printer, "readprintlist").isNull()) {
    std::string content;
    if (!ReadPrintList(content)) {
      callback->Failure(1007, "read file or date equit to 1024 error");
      return true;
    }
    read_item.emplace(Json::objectValue);
    (*read_item)["readprintlist"] = content;
  }
  if (!Member(printer, "printorder").isNull())
    PrintOrderExec(Member(printer, "printorder"), browser, callback,
                   m_usbDispatch ? m_usbDispatch : LocalPrintDispatch::PrinterDispatch::GetInstance());
  // Network jobs are only queued here. The answer below may go out before they have printed, and
  // their outcome reaches the page later through print_js.
  if (!Member(printer, "netprintorder").isNull())
    NETPrintOrderExec(Member(printer, "netprintorder"), browser, callback,
                      m_netDispatch ? m_netDispatch : NetPrintDispatch::NetPrinterDispatch::GetInstance());

  // A request with orders alone is answered with a null reply.
  if (!list_asked) {
    Answer(frame, callback, Reply(nullptr, read_item));
    return true;
  }
  // Listing opens every device for its name, which takes a while for each
  // one that does not answer: the file thread lists and answers.
  PrintManger* manager = m_manager ? m_manager : PrintManger::GetInstance();
  // Everything is captured by value and `this` is not, so the task does not depend on the handler
  // or on this call's variables. The manager is a plain pointer and must still exist when the task
  // runs.
  const base::Closure list_and_answer = [manager, read_item, frame, callback] {
    const Json::Value list = PrinterList(manager);
    Answer(frame, callback, Reply(&list, read_item));
  };
  // Without the file thread (the framework stopping) the query is still
  // answered, late rather than never.
  if (!CefPostTask(TID_FILE, list_and_answer))
    list_and_answer();
  return true;
}

// No other pointer to the new handler is kept here, so freeing it falls to the owner of the set.
void CreateMessageHandlers(std::set<CefMessageRouterBrowserSide::Handler*>& handlers) { handlers.insert(new Handler()); }

bool PrintOrderExec(const Json::Value& orders,
                    CefRefPtr<CefBrowser> browser,
                    CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                    LocalPrintDispatch::PrinterDispatch* dispatch) {
  // The bytes belong to ForEachOrder and are gone once this lambda returns, so the dispatcher has
  // to copy what it queues. Capturing by reference is enough because the orders are gone through
  // before ForEachOrder returns.
  ForEachOrder(orders, [&](const Json::Value& order, const std::vector<unsigned char>& bytes) {
    dispatch->PushScopeToLocal(ReadText(order, "vid"), ReadText(order, "pid"), bytes.data(),
                               static_cast<int>(bytes.size()), callback, browser, ReadMessageId(order),
                               ReadText(order, "tokenid"), ReadText(order, "messageScope"));
  });
  return true;
}

// Takes the same path as PrintOrderExec, with an "ip" in place of the "vid" and "pid" pair. The
// result is true even when each order was skipped, so it does not tell whether anything was
// queued.
bool NETPrintOrderExec(const Json::Value& orders,
                       CefRefPtr<CefBrowser> browser,
                       CefRefPtr<CefMessageRouterBrowserSide::Callback> callback,
                       NetPrintDispatch::NetPrinterDispatch* dispatch) {
  ForEachOrder(orders, [&](const Json::Value& order, const std::vector<unsigned char>& bytes) {
    dispatch->PushScopeToIP(ReadText(order, "ip"), bytes.data(), static_cast<int>(bytes.size()), callback, browser,
                            ReadMessageId(order), ReadText(order, "tokenid"), ReadText(order, "messageScope"));
  });
  return true;
}

}  // namespace Print
}  // namespace client
