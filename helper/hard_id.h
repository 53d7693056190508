// The hardware identifier the page function GetHardID returns.
#pragma once

#include <string>

// The first readable AHCI disk's serial, the platform serial and the first
// Ethernet MAC address run together; the MAC alone when no disk can be read.
// Read anew on every call. UTF-8.
std::string GetHardID();
