// The machine's hardware identity as the page knows it: the disk serial, the
// platform serial and the first Ethernet MAC address run together. The
// readers are shared by both executables; each executable picks its disk by
// its own rule.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The platform serial number as stored; empty when the machine reports none.
std::string GetHardwareSerialNumber();

// The MAC address of the first Ethernet interface that has one and a name,
// each byte as two lower-case hexadecimal digits joined by "-"
// ("00-1c-b3-09-85-15"); empty when no interface qualifies.
std::string getNetMac();

// The serial numbers of the readable AHCI disks in the registry's order,
// every blank removed; "(null)" stands for a disk that reports no serial.
// Empty when there is no disk part: no disk is readable, or the registry
// cannot be asked (that never ends the process).
std::vector<std::string> ReadableDiskSerials();

// disk + platform + MAC; without a disk part, the MAC alone.
std::string JoinHardId(const std::optional<std::string>& disk_serial, const std::string& platform_serial,
                       const std::string& mac);

// The main application's hardware id: the last readable disk supplies the
// disk part.
std::string BuildHardId();

// Writes `id` to hardid.rc in the Application Support folder, with no line
// end; false when it cannot be written.
bool SaveHardIdFile(const std::string& id);
