// Reading the attached USB devices through libusb.
#pragma once

#include <libusb-1.0/libusb.h>

#include <chrono>
#include <string>
#include <vector>

#include "services/usb/dev_info.h"

namespace client {
namespace Print {

// At most this many devices are listed by one enumeration.
const int kMaxListedDevices = 20;

// The devices of `devices` whose class is printer (7) or given per interface
// (0), in list order, at most kMaxListedDevices of them, each named by
// DeviceName. A device descriptor that cannot be read empties the whole
// result.
std::vector<DevInfo> EnumeratePrinters(libusb_device* const* devices,
                                       ssize_t count,
                                       std::chrono::milliseconds name_wait);

// The device's product string, in ASCII ('?' for any other character); empty
// when the device cannot be opened, has none, or takes longer than
// `name_wait` to answer one of the two requests it needs.
std::string DeviceName(libusb_device* device, std::chrono::milliseconds name_wait);

}  // namespace Print
}  // namespace client
