// Serial ports: open a device by name with a line setting, read one byte without waiting, write
// one byte, purge, close.
//
// A handle is the integer file descriptor of an open device; 0 is never a valid handle (a device
// is never given descriptors 0 to 2, so it can never be the process's standard input or output).
// Only handles opened here and not yet closed are used: any other value behaves like a device
// the system refuses.
//
// Every operation except the purge first clears two process-wide status flags and then sets
// them: the error flag when the operation failed, the no-data flag when a read found nothing.
// Callers test the flags right after their own operation. The flags are shared by all devices and
// threads, so one thread at a time should use the layer.
//
// rs232_open opens the device exclusively (a second open through this layer, in this process or
// another, fails while the first is open) and configures it:
//   - raw mode: no echo, no line editing, no signals, no character translation either way;
//   - the line setting: baud rate 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400,
//     57600 or 115200 as given, any other rate 9600; data bits 5, 6 or 7 as given, else 8; parity
//     1 odd, 2 even, else none (with parity the input is checked, and a byte that fails the check
//     reads as 0); stop bits 2 gives two, anything else one;
//   - no hardware or software flow control, modem status lines ignored, DTR and RTS on where the
//     device has them;
//   - reads return at once with what has arrived.
// 14400 baud has no setting on this platform: such an open is refused at the line step.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string>

#include "core/value.h"

namespace tavimo {

// Opens and configures a device; the handle, or 0 with the error flag set. A configuration step
// the device refuses writes one line to standard error ("rs232: SetupComm failed" when the
// device is not a terminal, "rs232: SetCommState failed" for the line setting, "rs232:
// SetCommTimeouts failed" for the non-waiting reads) and closes the device again.
int32_t rs232_open(const std::string& device, int32_t baud, int32_t databits, int32_t parity, int32_t stopbits);
// Opens a device exclusively as rs232_open does but configures nothing; the handle, or -1 with
// the error flag set.
int32_t rs232_openfile(const std::string& device);
// Closes the device and drops its read cache entry. The error flag is set for the handle 0 only.
void rs232_close(int32_t handle);
// One received byte, or 0 with the no-data flag set when nothing has arrived (and the error flag
// as well when the read failed).
int32_t rs232_readchar(int32_t handle);
// Writes the low 8 bits of byte; the error flag is set when it was not written.
void rs232_writechar(int32_t handle, int32_t byte);
// Throws away what is queued in both directions. Leaves the flags as they were.
void rs232_flush(int32_t handle);

// The flags as booleans.
bool rs232_error();
bool rs232_timeout();

namespace rs232 {

// The flags as integers 0 or 1.
int error();
int timeout();

// The common baud rates (9600 19200 38400 115200).
extern const Value ratelist;

// The termios settings that rs232_open applies for a line setting, on top of base; false when the
// baud rate has no termios setting.
bool line_termios(int32_t baud, int32_t databits, int32_t parity, int32_t stopbits, struct termios& t);

// Called whenever a handle is opened or closed, so that state kept per handle (the read cache)
// does not outlive its device.
void forget_handle(int32_t handle);

}  // namespace rs232

}  // namespace tavimo
