/*
 * Lists attached USB printers and passes hot-plug events to one registered set of callbacks.
 * StartScanning runs initUsbDevices on its own thread, which delivers a first list and then
 * handles libusb events until the destructor stops it; events return through the free functions
 * below to DeviceAttach and DeviceDettach. getEumePrints makes a separate list on the caller's
 * thread. Both work on libusb's default context, and the hook fields are shared between threads
 * under m_hookMutex.
 */
#include "services/usb/print_manger.h"

#include <cstdio>
#include <vector>

#include "services/usb/usb_device_list.h"

namespace client {
namespace Print {

PrintManger* PrintManger::m_pInstance = nullptr;

namespace {

// libusb takes a plain function, so the object travels as the user data given at registration.
int LIBUSB_CALL _thread_Attach(libusb_context* context, libusb_device* device, libusb_hotplug_event event, void* manager) {
  return static_cast<PrintManger*>(manager)->DeviceAttach(context, device, event);
}

int LIBUSB_CALL _thread_Dettach(libusb_context* context,
                                libusb_device* device,
                                libusb_hotplug_event event,
                                void* manager) {
  return static_cast<PrintManger*>(manager)->DeviceDettach(context, device, event);
}

void _thread_t(PrintManger* manager) { manager->initUsbDevices(); }

const int kAttached = 0;
const int kDetached = 1;

// Takes the libusb default context for the life of the object.
class DefaultContext {
 public:
  // libusb counts the inits of its default context, so overlapping holders share one and the last
  // exit frees it. A failed init is not counted, which is why the destructor then skips the exit.
  DefaultContext() : m_result(libusb_init(nullptr)) {}
  ~DefaultContext() {
    if (m_result == 0)
      libusb_exit(nullptr);
  }
  DefaultContext(const DefaultContext&) = delete;
  DefaultContext& operator=(const DefaultContext&) = delete;

  int result() const { return m_result; }

 private:
  const int m_result;
};

}  // namespace

PrintManger* PrintManger::GetInstance() {
  // The local static makes creation happen once even when threads race here. The object is never
  // deleted, so its scan thread is not joined at process exit.
  static PrintManger* instance = m_pInstance = new PrintManger();
  return instance;
}

PrintManger::PrintManger(std::chrono::milliseconds name_wait) : m_nameWait(name_wait) {}

PrintManger::~PrintManger() {
  if (!m_scanThread.joinable())
    return;
  // Set before the interruption: in the other order the scan thread could wake, still read false
  // and go back to waiting, holding up the join.
  m_stopping = true;
  // Holding the default context keeps it alive for the interruption, however
  // far the scan thread has come.
  DefaultContext context;
  if (context.result() == 0)
    libusb_interrupt_event_handler(nullptr);
  m_scanThread.join();
}

void PrintManger::StartScanning() {
  // Assigning to a std::thread that is still joinable would terminate the process, so a second
  // call must not reach the assignment.
  if (m_scanningStarted)
    return;
  m_scanningStarted = true;
  m_scanThread = std::thread(_thread_t, this);
}

void PrintManger::SetPrintHook(void* user_data, StateCallback state_callback, ListCallback list_callback) {
  // The three fields change together under the lock, so an event cannot pair one caller's function
  // with another's user data.
  std::lock_guard<std::mutex> lock(m_hookMutex);
  m_userData = user_data;
  m_stateCallback = state_callback;
  m_listCallback = list_callback;
}

void PrintManger::ClearPrintHook(void* user_data) {
  std::lock_guard<std::mutex> lock(m_hookMutex);
  // Only the current holder can clear the hook: if B has replaced A, a late clear by A leaves B in
  // place. Callbacks run under this same lock, so once this returns none is still using the
  // cleared user data.
  if (m_userData != user_data)
    return;
  m_userData = nullptr;
  m_stateCallback = nullptr;
  m_listCallback = nullptr;
}

// Returns the number of printers, or a negative libusb error. `list` is indexed as a plain C++
// array, not as one JSON array: three printers overwrite list[0] to list[2], so the caller must
// provide at least that many values.
int PrintManger::getEumePrints(Json::Value* list) {
  DefaultContext context;
  if (context.result() < 0)
    return context.result();
  libusb_device** devices = nullptr;
  const ssize_t count = libusb_get_device_list(nullptr, &devices);
  if (count < 0)
    return static_cast<int>(count);
  const std::vector<DevInfo> printers = EnumeratePrinters(devices, count, m_nameWait);
  // The entries in `printers` hold their own numbers and strings, so the list can go now; the 1
  // also drops its reference on each device.
  libusb_free_device_list(devices, 1);
  for (size_t j = 0; j < printers.size(); ++j) {
    Json::Value entry(Json::objectValue);
    entry["vid"] = printers[j].idVendor;
    entry["pid"] = printers[j].idProduct;
    entry["name"] = printers[j].name;
    list[j] = entry;
  }
  return static_cast<int>(printers.size());
}

int PrintManger::initUsbDevices() {
  DefaultContext context;
  if (context.result() < 0)
    return context.result();
  libusb_device** devices = nullptr;
  const ssize_t count = libusb_get_device_list(nullptr, &devices);
  libusb_hotplug_callback_handle arrived = 0;
  libusb_hotplug_callback_handle left = 0;
  // Without flags, the devices already attached produce no arrival event.
  libusb_hotplug_register_callback(nullptr, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, LIBUSB_HOTPLUG_NO_FLAGS,
                                   LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                   _thread_Attach, this, &arrived);
  libusb_hotplug_register_callback(nullptr, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_NO_FLAGS,
                                   LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
                                   _thread_Dettach, this, &left);
  int result = static_cast<int>(count);
  if (count >= 0) {
    std::vector<DevInfo> printers = EnumeratePrinters(devices, count, m_nameWait);
    libusb_free_device_list(devices, 1);
    {
      std::lock_guard<std::mutex> lock(m_hookMutex);
      // Called with the mutex held, so a callback must not call SetPrintHook or ClearPrintHook,
      // which would lock it again on the same thread.
      if (m_listCallback)
        m_listCallback(m_userData, printers.data(), static_cast<int>(printers.size()));
    }
    // Each return of the event call, whether after an event, a timeout or the destructor's
    // interruption, checks the flag again. If it was set before the loop began, no wait takes
    // place.
    while (!m_stopping)
      libusb_handle_events(nullptr);
    result = 0;
  }
  // Others may keep the default context alive after this thread ends; a callback left registered
  // could then be called with a destroyed manager.
  libusb_hotplug_deregister_callback(nullptr, arrived);
  libusb_hotplug_deregister_callback(nullptr, left);
  return result;
}

int PrintManger::DeviceAttach(libusb_context*, libusb_device* device, libusb_hotplug_event) {
  ReportDevice(kAttached, device, "DeviceAttach");
  // Zero keeps the callback registered; returning 1 would make libusb drop it after the first
  // event.
  return 0;
}

int PrintManger::DeviceDettach(libusb_context*, libusb_device* device, libusb_hotplug_event) {
  ReportDevice(kDetached, device, "DeviceDettach");
  return 0;
}

// The product string cannot be read here: libusb refuses transfers inside
// its event handling, where hot-plug callbacks run. The lines name no device.
void PrintManger::ReportDevice(int event, libusb_device* device, const char* line_name) {
  // libusb answers from its cached descriptor without a transfer, so this is allowed inside a
  // hot-plug callback and works for a device that has just left.
  libusb_device_descriptor descriptor{};
  libusb_get_device_descriptor(device, &descriptor);
  {
    std::lock_guard<std::mutex> lock(m_hookMutex);
    if (m_stateCallback)
      m_stateCallback(m_userData, event, descriptor.idVendor, descriptor.idProduct);
  }
  std::printf("%s===vid:%i  pid:%i %s\n", line_name, descriptor.idVendor, descriptor.idProduct, "");
  std::fflush(stdout);
}

}  // namespace Print
}  // namespace client
