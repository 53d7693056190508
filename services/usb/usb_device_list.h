// Reading the attached USB devices through libusb.
#pragma once

#include <libusb-1.0/libusb.h>

#include <string>
#include <vector>

#include "services/usb/dev_info.h"

namespace client {
namespace Print {

// At most this many devices are listed by one enumeration.
const int kMaxListedDevices = 20;

// The devices of `devices` whose class is printer (7) or given per interface
// (0), in list order, at most kMaxListedDevices of them. A device descriptor
// that cannot be read empties the whole result.
std::vector<DevInfo> EnumeratePrinters(libusb_device* const* devices, ssize_t count);

// The device's product string; empty when the device cannot be opened or has
// none.
std::string DeviceName(libusb_device* device);

}  // namespace Print
}  // namespace client
