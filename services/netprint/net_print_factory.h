// The queue, worker thread and connection of one network printer address.
#pragma once

#include <string>
#include <thread>

#include "services/netprint/net_print_settings.h"
#include "services/netprint/net_print_task.h"
#include "services/netprint/printer_connection.h"
#include "services/printjob/print_queue.h"

namespace client {
namespace NetPrint {

class NetPrintFactory {
 public:
  // Starts the worker for the printer at `ip`.
  explicit NetPrintFactory(std::string ip, NetPrintSettings settings = NetPrintSettings());
  // Stops and joins the worker, cutting short any wait; queued jobs are
  // dropped unreported.
  ~NetPrintFactory();
  NetPrintFactory(const NetPrintFactory&) = delete;
  NetPrintFactory& operator=(const NetPrintFactory&) = delete;

  // UI thread.
  bool PushTask(PrintTask task, CefRefPtr<CefBrowser> browser);

 private:
  struct Failure {
    unsigned int code = 0;  // 0: none.
    std::string text;
  };

  void StartPrintFunc();
  void PrintTaskOnce(const PrintTask& task);
  // A checked connection: an open one whose peer is still there, or a new
  // one whose peer answered the status probe.
  Failure ConnectPrinter();
  int RevScope(char* buffer, int count);
  void ReportPrinted(const PrintTask& task);
  void ReportNotPrinted(const PrintTask& task, const Failure& failure);
  void EndStretch(const StretchEnd& ended);

  const std::string m_ip;
  const NetPrintSettings m_settings;
  const int m_wakeFd;
  PrinterConnection m_connection;
  PrintQueue<PrintTask> m_queue;
  std::thread m_worker;  // Last: it starts once everything else is in place.
};

}  // namespace NetPrint
}  // namespace client
