/*
 * One worker thread takes the jobs of one printer from the queue and sends them over a TCP
 * connection that is kept open between jobs. For each job PrintTaskOnce obtains a checked
 * connection from ConnectPrinter, sends the bytes and reports the outcome through print_js. The
 * connection has no lock: it belongs to the worker until the destructor has joined it.
 */
#include "services/netprint/net_print_factory.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <vector>

#include "services/printjob/print_statements.h"

namespace client {
namespace NetPrint {

namespace {

// ESC/POS real-time status request (DLE EOT 1); a printer answers with one
// status byte, never 0.
const unsigned char kPrinterStatusProbe[] = {0x10, 0x04, 0x01};

// A job whose sending fails is sent again on a new connection, twice at most.
const int kSendAttempts = 3;

const unsigned int kCannotConnect = 1;
const char kCannotConnectText[] = "net can't connect";
const unsigned int kNoReply = 3;
const char kNoReplyText[] = "can't receive date from print";
const unsigned int kNotPrinter = 10;
const char kNotPrinterText[] = "this ip isn't net printer";

}  // namespace

// The wake descriptor has to exist before m_connection takes its number.
NetPrintFactory::NetPrintFactory(std::string ip, NetPrintSettings settings)
    : m_ip(std::move(ip)),
      m_settings(settings),
      m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      m_connection(m_wakeFd),
      m_worker(&NetPrintFactory::StartPrintFunc, this) {}

// The order matters. The write makes the descriptor readable, and as nothing reads it back, later
// waits end at once too. The connection and the descriptor are closed only after the join, because
// the worker may be polling both until then.
NetPrintFactory::~NetPrintFactory() {
  const uint64_t one = 1;
  (void)!write(m_wakeFd, &one, sizeof(one));
  m_queue.Stop();
  m_worker.join();
  m_connection.Close();
  close(m_wakeFd);
}

bool NetPrintFactory::PushTask(PrintTask task, CefRefPtr<CefBrowser> browser) {
  m_queue.Push(std::move(task), browser);
  return true;
}

void NetPrintFactory::StartPrintFunc() {
  m_queue.Work([this](const PrintTask& task) { PrintTaskOnce(task); },
               [this](const StretchEnd& ended) { EndStretch(ended); });
}

// A printer that stops taking bytes has part of the job already: sending it
// again would print that part twice, so the job fails and the queue goes on
// with a new connection.
void NetPrintFactory::PrintTaskOnce(const PrintTask& task) {
  // Only a broken send comes round again, from the job's first byte; a failed connection or probe
  // ends the job at once.
  for (int attempt = 0; attempt < kSendAttempts; ++attempt) {
    const Failure failure = ConnectPrinter();
    if (failure.code != 0) {
      ReportNotPrinted(task, failure);
      return;
    }
    const PrinterConnection::Sent sent =
        m_connection.SendAll(task.Bytes(), task.Length(), m_settings.send_progress_wait);
    if (sent == PrinterConnection::Sent::kAll) {
      ReportPrinted(task);
      return;
    }
    // Once closed, the connection cannot be reused, so the next attempt or job has to connect and
    // probe again.
    m_connection.Close();
    if (sent == PrinterConnection::Sent::kStalled)
      break;
  }
  ReportNotPrinted(task, {kCannotConnect, kCannotConnectText});
}

NetPrintFactory::Failure NetPrintFactory::ConnectPrinter() {
  // A reused connection is not probed again.
  if (m_connection.IsOpen() && m_connection.PeerAlive())
    return {};
  if (!m_connection.Connect(m_ip, m_settings.port, m_settings.connect_wait))
    return {kCannotConnect, kCannotConnectText};
  m_connection.SendAll(kPrinterStatusProbe, sizeof(kPrinterStatusProbe), m_settings.send_progress_wait);
  char status = 0;
  // Silence gives -1 after probe_wait and a peer that closes without answering gives 0; both count
  // as no printer.
  if (m_connection.Receive(&status, 1, m_settings.probe_wait) != 1 || status == 0) {
    // Left open, this connection would pass the test above for the next job and skip the probe.
    m_connection.Close();
    return {kNotPrinter, kNotPrinterText};
  }
  return {};
}

int NetPrintFactory::RevScope(char* buffer, int count) {
  if (count <= 0)
    return count;
  const int received = m_connection.Receive(buffer, count, m_settings.reply_wait);
  // A peer that closes early gives 0 or a short count, which sets no error.
  if (received < 0)
    m_queue.SetError(kNoReply, kNoReplyText);
  return received;
}

void NetPrintFactory::ReportPrinted(const PrintTask& task) {
  // Success is reported before the reply is awaited, so a silent printer does not delay it. A
  // messageid of -1 asks for no reply.
  print_js::SendPrintToJS(task.browser, task.tokenid, "print success", task.messageScope, 1);
  if (task.messageid == -1)
    return;
  std::vector<char> reply(static_cast<size_t>(task.replyLength > 0 ? task.replyLength : 0));
  const int received = RevScope(reply.data(), task.replyLength);
  // A failed read is still passed on, as an empty text.
  print_js::SendRevToJS(task.browser, task.messageid,
                        std::string(reply.data(), static_cast<size_t>(received > 0 ? received : 0)));
}

void NetPrintFactory::ReportNotPrinted(const PrintTask& task, const Failure& failure) {
  m_queue.SetError(failure.code, failure.text);
  print_js::SendErrorToJS(task.browser, failure.code, failure.text);
  print_js::SendPrintToJS(task.browser, task.tokenid, "cannot connect printer", task.messageScope, 0);
}

void NetPrintFactory::EndStretch(const StretchEnd& ended) {
  print_js::SendErrorToJS(ended.browser, ended.code, ended.text);
  m_connection.Close();
}

}  // namespace NetPrint
}  // namespace client
