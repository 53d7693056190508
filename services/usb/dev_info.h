// One USB device as the printer manager lists it.
#pragma once

#include <string>

namespace client {

struct DevInfo {
  int idProduct = 0;
  int idVendor = 0;
  int iManufacturer = 0;
  int iSerialNumber = 0;
  // The product string of the device; empty when it cannot be read.
  std::string name;
};

}  // namespace client
