// The queue and worker thread of one USB printer key.
#pragma once

#include <memory>
#include <string>
#include <thread>

#include "services/printjob/print_queue.h"
#include "services/usb/print_task.h"
#include "services/usb/usb_printer_port.h"

namespace client {
namespace Print {

class PrintFactory {
 public:
  // Starts the worker, which sends every job through `port`.
  explicit PrintFactory(std::shared_ptr<UsbPrinterPort> port);
  // Stops and joins the worker; queued jobs are dropped unreported.
  ~PrintFactory();
  PrintFactory(const PrintFactory&) = delete;
  PrintFactory& operator=(const PrintFactory&) = delete;

  // UI thread.
  bool PushTask(PrintTask task, CefRefPtr<CefBrowser> browser);

 private:
  struct Outcome {
    bool printed;
    unsigned int code;  // 0: the failure has no code of its own.
    std::string text;
  };

  void StartPrintFunc();
  Outcome ConnectPrinter(const PrintTask& task);
  void Report(const PrintTask& task, const Outcome& outcome);

  const std::shared_ptr<UsbPrinterPort> m_port;
  PrintQueue<PrintTask> m_queue;
  std::thread m_worker;  // Last: it starts once everything else is in place.
};

}  // namespace Print
}  // namespace client
