/*
 * Prints queued jobs on a worker thread and reports each outcome to JavaScript. PushTask hands a
 * job to the queue; on the worker, ConnectPrinter sends it through the port and translates the
 * result, and Report passes that to the job's browser. The destructor must stop the queue before
 * it joins, because the worker ends only when the queue's Work returns.
 */
#include "services/usb/print_factory.h"

#include <cctype>

#include "services/printjob/print_statements.h"

namespace client {
namespace Print {

namespace {

// An id text as C's atoi reads it (white space, a sign, decimal digits; 0
// without digits), cut to its low 16 bits.
uint16_t ReadUsbId(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
    ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    ++i;
  uint16_t value = 0;
  // Cutting to 16 bits at each digit gives the same result as cutting once at the end, and long
  // texts cannot overflow: "65537" gives 1, "-1" gives 65535. Hexadecimal is not read: "0x04b8"
  // stops at the x and gives 0.
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
    value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
  return negative ? static_cast<uint16_t>(-value) : value;
}

}  // namespace

PrintFactory::PrintFactory(std::shared_ptr<UsbPrinterPort> port)
    : m_port(std::move(port)), m_worker(&PrintFactory::StartPrintFunc, this) {}

PrintFactory::~PrintFactory() {
  m_queue.Stop();
  m_worker.join();
}

bool PrintFactory::PushTask(PrintTask task, CefRefPtr<CefBrowser> browser) {
  m_queue.Push(std::move(task), browser);
  return true;
}

void PrintFactory::StartPrintFunc() {
  m_queue.Work([this](const PrintTask& task) { Report(task, ConnectPrinter(task)); }, [](const StretchEnd&) {});
}

PrintFactory::Outcome PrintFactory::ConnectPrinter(const PrintTask& task) {
  switch (m_port->Print(ReadUsbId(task.vid), ReadUsbId(task.pid), task.Bytes(), task.Length())) {
    case UsbPrintResult::kPrinted:
      return {true, 0, std::string()};
    case UsbPrintResult::kNoDevice:
      return {false, 8001, "open com fail"};
    case UsbPrintResult::kNotClaimed:
      // Still a failure: Report sends the error with code 0 and an empty text.
      return {false, 0, std::string()};
    case UsbPrintResult::kNotWritten:
      break;
  }
  return {false, 8002, "write to print error"};
}

void PrintFactory::Report(const PrintTask& task, const Outcome& outcome) {
  if (outcome.printed) {
    print_js::SendPrintToJS(task.browser, task.tokenid, "print success", task.messageScope, 1);
    return;
  }
  // A failure sends two messages, the error with its code and then the job's result, whose last
  // argument is 0 where success has 1.
  print_js::SendErrorToJS(task.browser, outcome.code, outcome.text);
  print_js::SendPrintToJS(task.browser, task.tokenid, "cannot connect printer", task.messageScope, 0);
}

}  // namespace Print
}  // namespace client
