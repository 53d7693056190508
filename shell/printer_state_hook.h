// The printer-state hook: the USB printer manager reports each device that
// arrives or leaves to one root window, which runs check_print in its page.
// The newest root window holds the hook; when it goes, the hook returns to
// the root window that held it before (the main window). The manager calls
// the hook on its scanning thread; taking and handing back happen on the
// main thread.
#pragma once

#include "services/usb/dev_info.h"

namespace client {

class RootWindowMac;

// Adapt the manager's plain callbacks to a member of the user data's class.
template <class T, void (T::*Method)(int, int, int)>
void print_state_Delegate(void* user_data, int event, int vendor_id, int product_id) {
  (static_cast<T*>(user_data)->*Method)(event, vendor_id, product_id);
}

template <class T, void (T::*Method)(DevInfo*, int)>
void print_list_Delegate(void* user_data, DevInfo* devices, int count) {
  (static_cast<T*>(user_data)->*Method)(devices, count);
}

// Points the hook at `root_window` until it hands it back.
void TakePrinterStateHook(RootWindowMac* root_window);
// Returns the hook to the previous holder, if `root_window` holds it; once
// this returns, no callback runs with `root_window` any more. Harmless for a
// root window that holds nothing.
void HandBackPrinterStateHook(RootWindowMac* root_window);
// The root window that hears the devices now; null when none does.
RootWindowMac* PrinterStateHookHolder();

}  // namespace client
