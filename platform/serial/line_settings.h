// The line settings every port is opened with.
#pragma once

namespace platform::serial {

// Raw mode, 8 data bits, no parity, 1 stop bit, no echo, receiver on, modem
// control lines ignored, no RTS/CTS or XON/XOFF flow control, at
// `baud_rate`. False with an errno value in `error` when the terminal refuses
// them or the speed is not a standard one.
bool ApplyLineSettings(int fd, int baud_rate, int& error);

// Drops RTS and DTR; devices without modem lines (pseudo-terminals, many
// adapters) are left as they are.
void LowerRtsAndDtr(int fd);

}  // namespace platform::serial
