// Watches the USB bus: lists the attached printers on request and reports
// every device that arrives or leaves to the hook a root window installs.
#pragma once

#include <libusb-1.0/libusb.h>

#include <json/json.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "services/usb/dev_info.h"

namespace client {
namespace Print {

class PrintManger {
 public:
  // event: 0 = the device arrived, 1 = it left.
  using StateCallback = void (*)(void* user_data, int event, int vendor_id, int product_id);
  // The devices found when scanning starts.
  using ListCallback = void (*)(void* user_data, DevInfo* devices, int count);

  // The process-wide manager: made by its first caller, never deleted.
  static PrintManger* m_pInstance;
  static PrintManger* GetInstance();

  // `name_wait`: how long a device may take to answer each request for its
  // name; a device that does not answer is listed without one.
  explicit PrintManger(std::chrono::milliseconds name_wait = std::chrono::milliseconds(200));
  // Stops the scan thread; only managers that tests make are ever deleted.
  ~PrintManger();
  PrintManger(const PrintManger&) = delete;
  PrintManger& operator=(const PrintManger&) = delete;

  // Starts the scan thread on the first call and returns at once; later
  // calls do nothing.
  void StartScanning();

  // Points the hook at `user_data` (a root window), which must stay valid
  // until it is cleared. The callbacks run on the scan thread.
  void SetPrintHook(void* user_data, StateCallback state_callback, ListCallback list_callback);
  // Takes the hook away from `user_data` if it still has it. Returns once no
  // callback runs with it any more, so `user_data` may then go away.
  void ClearPrintHook(void* user_data);

  // Fills list[0 .. count-1] with {"vid", "pid", "name"} objects (at most
  // kMaxListedDevices) and returns count, or a negative libusb error. Opens
  // every listed device for its name: call it off the UI thread.
  int getEumePrints(Json::Value* list);

  // Body of the scan thread; returns only with a negative libusb error or
  // when the manager is being deleted.
  int initUsbDevices();

  // The hot-plug callbacks, on the scan thread; 0 keeps them registered.
  int DeviceAttach(libusb_context* context, libusb_device* device, libusb_hotplug_event event);
  int DeviceDettach(libusb_context* context, libusb_device* device, libusb_hotplug_event event);

 private:
  // Calls the state callback, if set, and writes the hot-plug line.
  void ReportDevice(int event, libusb_device* device, const char* line_name);

  const std::chrono::milliseconds m_nameWait;
  std::mutex m_hookMutex;  // Held while a callback runs.
  void* m_userData = nullptr;
  StateCallback m_stateCallback = nullptr;
  ListCallback m_listCallback = nullptr;

  std::atomic<bool> m_stopping{false};
  bool m_scanningStarted = false;
  std::thread m_scanThread;
};

}  // namespace Print
}  // namespace client
