/*
 * Opens serial devices by trying line settings and an optional probe, and gathers received bytes
 * into framed messages per handle. rs232_autodetect walks devicelist and, for each device, every
 * setting in commlist in order, through rs232_try. The read cache maps a handle to start and end
 * matchers and to a partial message. This lets rs232_cache_read return false when the line goes
 * quiet and resume that message on the next call. forget_handle, called on every open and close,
 * keeps an entry from carrying over to a reused descriptor.
 */
#include "comms/serial_detect.h"

#include <unordered_map>

#include "core/log.h"

namespace tavimo {

namespace rs232 {

// Not const, so it can be reassigned. Each commlist entry is baud, data bits, parity (0 none, 1
// odd, 2 even) and stop bits.
Value devicelist = list({"/dev/ttyU0", "/dev/ttyU1", "/dev/ttyU2", "/dev/ttyU3"});
const Value commlist = list({list({9600, 8, 0, 1}), list({19200, 8, 0, 1}), list({19200, 8, 2, 1}),
                             list({38400, 8, 0, 1}), list({115200, 8, 0, 1})});

}  // namespace rs232

namespace {

// A handle's read cache entry: what starts and ends a message, and the message gathered so far
// (false while waiting for a start byte).
struct CacheEntry {
  Value start;
  Value end;
  Value buffer;
};

// Keyed by handle; at most one entry per descriptor.
std::unordered_map<int32_t, CacheEntry> cache;

// A procedure is called with the byte and decides by truthiness; a fixnum must equal the byte; any
// other value never matches.
bool matches_start(const Value& start, int byte) {
  if (start.is_procedure()) return start(byte).truthy();
  return start.is_fixnum() && start.as_fixnum() == byte;
}

// length is the size the message would have with this byte added.
bool matches_end(const Value& end, int byte, size_t length) {
  if (end.is_procedure()) return end(byte, static_cast<long long>(length)).truthy();
  return end.is_fixnum() && end.as_fixnum() == byte;
}

bool is_byte_or_procedure(const Value& v) {
  return v.is_procedure() || (v.is_fixnum() && v.as_fixnum() >= 0 && v.as_fixnum() <= 255);
}

bool flags_set() { return rs232_error() || rs232_timeout(); }

int32_t setting_int(const Value& setting, int i) { return static_cast<int32_t>(list_ref(setting, i).to_int()); }

}  // namespace

void rs232::forget_handle(int32_t handle) { cache.erase(handle); }

// The handle as a Value, or false. A false or absent probe accepts any device that opens.
// Otherwise the probe gets the handle, and a falsy answer closes the device.
Value rs232_try(const std::string& device, int32_t baud, int32_t databits, int32_t parity, int32_t stopbits,
                const Value& probe) {
  int32_t h = rs232_open(device, baud, databits, parity, stopbits);
  // Checks the flags rather than h, since a failed open returns 0 with the error flag set.
  if (flags_set()) return Value(false);
  if (probe.is_false() || probe.is_absent()) return Value(h);
  if (probe(h).truthy()) return Value(h);
  rs232_close(h);
  return Value(false);
}

Value rs232_tryfile(const std::string& device) {
  int32_t h = rs232_openfile(device);
  if (flags_set()) return Value(false);
  return Value(h);
}

// The first device and setting that open and pass the probe win. With device false and nothing
// answering, that is up to 4 × 5 = 20 opens.
Value rs232_autodetect(const Value& device, const Value& probe) {
  Value devices = device.is_false() ? rs232::devicelist : list({device});
  for (const Value& dev : list_to_vector(devices)) {
    std::string name = dev.utf8();
    for (const Value& setting : list_to_vector(rs232::commlist)) {
      int32_t baud = setting_int(setting, 0), bits = setting_int(setting, 1);
      int32_t parity = setting_int(setting, 2), stop = setting_int(setting, 3);
      Value h = rs232_try(name, baud, bits, parity, stop, probe);
      if (h.is_false()) continue;
      // Parity 0 logs N, 1 logs O, anything else E.
      const char* letter = parity == 0 ? "N" : parity == 1 ? "O" : "E";
      log_status("rs232: found device at ", dev, " using ", baud, " ", bits, letter, stop);
      return h;
    }
  }
  return Value(false);
}

void rs232_cache_setup(int32_t handle, const Value& start, const Value& end) {
  if (!is_byte_or_procedure(start) || !is_byte_or_procedure(end))
    raise("rs232-cache-setup: start and end must be byte values or procedures");
  // Replaces any earlier entry, which drops a partial message.
  cache[handle] = CacheEntry{start, end, Value(false)};
}

void rs232_cache_clear(int32_t handle) {
  auto it = cache.find(handle);
  if (it == cache.end()) {
    log_error("rs232-cache-clear: cache not initialized");
    return;
  }
  it->second.buffer = Value(false);
}

// Bytes before a start match are dropped. With start 2 and end 3, the input 2 'A' 'B' 3 returns a
// four-character string from the start byte to the end byte, inclusive. The input 2 3 returns
// false.
Value rs232_cache_read(int32_t handle, const Value& observer) {
  auto it = cache.find(handle);
  if (it == cache.end()) {
    log_error("rs232-cache-read: cache not initialized");
    return Value(false);
  }
  // Copies: the observer and the predicates may change the table.
  const Value start = it->second.start;
  const Value end = it->second.end;
  bool observe = observer.is_procedure();
  std::u32string buffer;
  if (it->second.buffer.is_false()) {
    for (;;) {
      int byte = rs232_readchar(handle);
      // Nothing is stored while scanning for a start, so the next call scans again.
      if (flags_set()) return Value(false);
      if (observe) observer(byte);
      if (matches_start(start, byte)) {
        buffer.push_back(static_cast<char32_t>(byte));
        break;
      }
    }
  } else {
    buffer = it->second.buffer.str();
  }
  for (;;) {
    int byte = rs232_readchar(handle);
    if (flags_set()) {
      // Writes through cache[handle], not `it`, which the calls above may have invalidated; an
      // entry removed meanwhile is made again.
      cache[handle] = CacheEntry{start, end, Value::string(buffer)};
      return Value(false);
    }
    if (observe) observer(byte);
    if (matches_end(end, byte, buffer.size() + 1)) {
      // Looks the entry up again and logs an error if a callback removed it.
      rs232_cache_clear(handle);
      if (buffer.size() <= 1) return Value(false);
      buffer.push_back(static_cast<char32_t>(byte));
      return Value::string(std::move(buffer));
    }
    buffer.push_back(static_cast<char32_t>(byte));
  }
}

}  // namespace tavimo
