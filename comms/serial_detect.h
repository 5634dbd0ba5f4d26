// Finding a serial device and its line setting, and gathering framed messages from it.
//
// rs232_autodetect tries a list of line settings on one device or on a list of devices until a
// probe accepts one. The read cache collects the bytes of one device across calls until a message
// delimited by a start byte and an end byte is complete, without ever waiting for the line.
//
// Like the serial layer itself (comms/serial.h), this keeps process-wide state without locks:
// one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "comms/serial.h"
#include "core/value.h"

namespace tavimo {

namespace rs232 {

// The device names tried when none is given: "/dev/ttyU0" to "/dev/ttyU3". A program on a
// machine whose serial devices are named otherwise may replace the list.
extern Value devicelist;
// The line settings tried, in order, each (baud data-bits parity stop-bits):
// (9600 8 0 1) (19200 8 0 1) (19200 8 2 1) (38400 8 0 1) (115200 8 0 1).
extern const Value commlist;

}  // namespace rs232

// Opens the device with the line setting and hands the handle to probe, a procedure of one
// argument (or false for none). The handle when the open succeeded and the probe did not answer
// false; otherwise false, and a device the probe refused is closed again.
Value rs232_try(const std::string& device, int32_t baud, int32_t databits, int32_t parity, int32_t stopbits,
                const Value& probe);
// The handle of the device opened with rs232_openfile, or false.
Value rs232_tryfile(const std::string& device);
// Tries every line setting of rs232::commlist on device (a name, or false for every name of
// rs232::devicelist in order) until rs232_try gives a handle; then logs the STATUS line
// "rs232: found device at <device> using <baud> <bits><N|O|E><stop>" and returns the handle.
// False, with nothing logged, when every device and setting failed.
Value rs232_autodetect(const Value& device, const Value& probe);

// Gives the handle a fresh read cache entry waiting for a start byte. start is a byte value
// 0..255 or a predicate of the received byte; end a byte value or a predicate of the received
// byte and the length the message will have with it. Anything else raises an Error.
void rs232_cache_setup(int32_t handle, const Value& start, const Value& end);
// Drops the message gathered so far, keeping start and end. Without an entry it logs the ERROR
// line "rs232-cache-clear: cache not initialized" and changes nothing.
void rs232_cache_clear(int32_t handle);
// Reads what the device has received, byte by byte, and returns one complete message as a string
// (one character per byte, start and end byte included) as soon as its end byte arrives. Returns
// false when the device has nothing more before that; a message begun stays in the entry for the
// next call. A start byte directly followed by its end byte gives false. observer (a procedure,
// or absent or false for none) sees every byte read. Without an entry it logs the ERROR line
// "rs232-cache-read: cache not initialized" and returns false. Errors raised by the observer or
// the predicates reach the caller.
Value rs232_cache_read(int32_t handle, const Value& observer = Value::absent());

}  // namespace tavimo
