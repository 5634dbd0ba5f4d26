/*
 * Implements the blob transport declared in blob.h: file and TCP ports wrapped as opaque values,
 * packet writing in blob_write and reading in read_packet, a request/reply client and a threaded
 * server. Writing compresses with FastLZ, enciphers with Rabbit under a slot, then hands header,
 * meta and payload to the port in one write. Reading consumes a whole packet before the filter and
 * crc32 test, so a rejected packet leaves the stream at the next header. read_packet_safely is the
 * single read entry and turns every Error into Broken. The server runs accept_loop on one thread
 * and serve on one thread per connection, all sharing one settings table.
 */
#include "comms/blob.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "comms/crc.h"
#include "comms/rabbit.h"
#include "comms/rpc_tcp.h"
#include "core/thread.h"
#include "core/timetext.h"

namespace tavimo {

namespace blob {

int64_t session = 0;

}  // namespace blob

namespace {

const char* const PORT_TYPE = "blob-port";

[[noreturn]] void fail_errno(const std::string& what, int err) { raise("blob: " + what + ": " + std::strerror(err)); }

// A plain file.
class FilePort : public blob::Port {
 public:
  explicit FilePort(int fd) : fd_(fd) {}
  ~FilePort() override { close(); }

  // Loops because ::read may return fewer bytes than asked. EINTR retries, and end of file stops
  // early with the short count, which read_fully treats as a broken stream.
  size_t read(std::span<uint8_t> out) override {
    size_t done = 0;
    while (done < out.size()) {
      if (fd_ < 0) raise("blob: read from a closed port");
      ssize_t n = ::read(fd_, out.data() + done, out.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail_errno("read failed", errno);
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return done;
  }
  void write(std::span<const uint8_t> bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      if (fd_ < 0) raise("blob: write to a closed port");
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // A write that returns 0 would loop forever, so it is reported as EIO.
      if (n <= 0) fail_errno("write failed", n < 0 ? errno : EIO);
      done += static_cast<size_t>(n);
    }
  }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    // With fd_ at -1, the destructor's close after an explicit close does nothing, and later reads
    // and writes raise.
    fd_ = -1;
  }

 private:
  int fd_;
};

// A TCP connection of the one socket layer of comms (comms/rpc_tcp.h): reads wait up to the input
// deadline, writes collect in the port's buffer and leave with flush, one send per packet.
class SocketPort : public blob::Port {
 public:
  explicit SocketPort(Value tcp) : tcp_(std::move(tcp)) {}
  ~SocketPort() override { close(); }

  size_t read(std::span<uint8_t> out) override {
    if (!tcp::open_p(tcp_)) raise("blob: read from a closed port");
    return tcp::read(tcp_, out);
  }
  void write(std::span<const uint8_t> bytes) override {
    if (!tcp::open_p(tcp_)) raise("blob: write to a closed port");
    tcp::write(tcp_, bytes);
  }
  void flush() override { tcp::flush(tcp_); }
  void set_deadlines(double seconds) override {
    double s = seconds < 0 ? FOREVER : seconds;
    tcp::set_input_deadline(tcp_, s);
    tcp::set_output_deadline(tcp_, s);
  }
  void close() override { tcp::close(tcp_); }

 private:
  Value tcp_;
};

// ---- packets ----

void put_u32(uint8_t* p, uint32_t v) {
  // Big-endian, as the header layout requires; put_u16 takes a u32 but writes only its low 16
  // bits.
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
void put_u16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
uint32_t get_u32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t get_u16(const uint8_t* p) { return (uint32_t{p[0]} << 8) | uint32_t{p[1]}; }

enum class ReadStatus {
  Ok,        // a whole packet was read; result holds the data or the raw packet
  Rejected,  // a whole packet was read and dropped (filter, checksum, decoding)
  Broken,    // the stream ended or failed inside a packet, or the header is out of bounds
};

// Reads exactly out.size() bytes, or reports that the stream broke off.
bool read_fully(blob::Port& port, std::span<uint8_t> out) { return port.read(out) == out.size(); }

// Reads n payload bytes in pieces, so that a length in a header costs memory only as the bytes
// actually arrive.
bool read_payload(blob::Port& port, size_t n, std::vector<uint8_t>& out) {
  // With 1 MiB pieces, a stream that stops after 10 bytes of a 3 MiB claimed payload has allocated
  // at most 1 MiB.
  constexpr size_t PIECE = size_t{1} << 20;
  out.clear();
  while (out.size() < n) {
    size_t have = out.size();
    size_t take = std::min(PIECE, n - have);
    out.resize(have + take);
    if (!read_fully(port, std::span<uint8_t>(out.data() + have, take))) return false;
  }
  return true;
}

ReadStatus read_packet(const Value& slot, blob::Port& port, const Value& filter, Value& result) {
  uint8_t header[BLOB_HEADER_SIZE];
  if (!read_fully(port, header)) return ReadStatus::Broken;
  uint32_t plen = get_u32(header);
  // Offset 4, the uncompressed length, is skipped because reading never uses it.
  uint32_t type = get_u16(header + 8);
  uint32_t crc = get_u32(header + 10);
  uint32_t time = get_u32(header + 14);
  uint32_t mlen = get_u16(header + 18);
  // Only plen needs a bound: mlen is a u16 and so cannot exceed BLOB_MAX_META.
  if (plen > BLOB_MAX_PAYLOAD) return ReadStatus::Broken;
  Value meta = Value(false);
  if (mlen > 0) {
    meta = Value::u8vector(std::vector<uint8_t>(mlen));
    if (!read_fully(port, meta.bytes())) return ReadStatus::Broken;
  }
  std::vector<uint8_t> payload;
  if (!read_payload(port, plen, payload)) return ReadStatus::Broken;

  // With no filter the mode is 1, which takes the data path.
  Value mode = Value(1);
  if (!filter.is_absent()) {
    // The whole packet has been read already, so rejecting here keeps the stream aligned.
    if (!filter.is_procedure()) return ReadStatus::Rejected;
    try {
      mode = filter(Value(type), meta, Value(time));
    } catch (const ThreadTerminated&) {
      throw;
    } catch (...) {
      return ReadStatus::Rejected;
    }
  }
  if (mode.is_false()) return ReadStatus::Rejected;
  if (crc32(std::span<const uint8_t>(payload)) != crc) return ReadStatus::Rejected;
  // Only the exact integer 1 decodes. Any other non-false mode returns the raw packet, still
  // enciphered.
  if (mode.is_fixnum() && mode.as_fixnum() == 1) {
    Value container = rabbit_decode(slot, Value::u8vector(std::move(payload)));
    if (!container.is_u8vector()) return ReadStatus::Rejected;
    result = fastlz_decompress(container);
    return result.is_u8vector() ? ReadStatus::Ok : ReadStatus::Rejected;
  }
  std::vector<uint8_t> raw(header, header + BLOB_HEADER_SIZE);
  if (meta.is_u8vector()) raw.insert(raw.end(), meta.bytes().begin(), meta.bytes().end());
  raw.insert(raw.end(), payload.begin(), payload.end());
  result = Value::u8vector(std::move(raw));
  return ReadStatus::Ok;
}

// read_packet with every failure turned into Broken.
ReadStatus read_packet_safely(const Value& slot, const Value& port, const Value& filter, Value& result) {
  try {
    // port_of raises for a non-port, which ends up as Broken.
    return read_packet(slot, blob::port_of(port), filter, result);
  } catch (const ThreadTerminated&) {
    throw;
  } catch (...) {
    return ReadStatus::Broken;
  }
}

bool is_u16(const Value& v) { return v.is_fixnum() && v.as_fixnum() >= 0 && v.as_fixnum() <= 0xFFFF; }

// Closes a port value, whatever state it is in.
void close_quietly(const Value& port) {
  try {
    // Only Error is caught; anything else from close propagates.
    if (blob::port_p(port)) blob::port_of(port).close();
  } catch (const Error&) {
  }
}

// ---- server ----

// Closes a port when the scope ends, however it ends.
struct ClosePort {
  // Holds a reference, so the referenced Value must outlive this object; in serve it is the
  // parameter, which refers to the thread lambda's copy.
  const Value& port;
  ~ClosePort() { close_quietly(port); }
};

void serve(const Value& table, const Value& connection) {
  // Constructed first so the connection is closed on break, on a caught Error and while
  // ThreadTerminated unwinds.
  ClosePort closer{connection};
  try {
    for (;;) {
      // Session and filter are read again for every packet, so changes to the table apply from the
      // next packet on.
      Value slot = table_ref(table, sym("session"));
      Value filter = table_ref(table, sym("filter"));
      Value data;
      ReadStatus status = read_packet_safely(slot, connection, filter, data);
      // Broken ends the connection, while Rejected skips only that packet.
      if (status == ReadStatus::Broken) break;
      if (status == ReadStatus::Rejected) continue;
      try {
        table_ref(table, sym("proc"))(slot, data, connection);
      } catch (const ThreadTerminated&) {
        throw;
      } catch (...) {
        // The procedure's failures are its own; the connection goes on.
      }
      // The flush runs after every packet, even when proc wrote nothing, so any reply leaves in
      // one send; an Error here ends the connection.
      blob::flush(connection);
    }
  } catch (const Error&) {
    // A broken connection ends here.
  }
}

// Ends the threads of a server's connections when the server's thread ends.
struct Connections {
  std::vector<Value> threads;
  // Runs when accept_loop returns or unwinds, terminating every connection thread still listed.
  ~Connections() {
    for (const Value& t : threads) {
      try {
        thread_terminate(t);
      } catch (...) {
      }
    }
  }
};

void accept_loop(const Value& table, const Value& listener) {
  struct CloseListener {
    const Value& l;
    // Closes the listener on every exit, including termination of this thread.
    ~CloseListener() { tcp::close(l); }
  } closer{listener};
  Connections connections;
  // Passed to thread_join with a zero wait. A result identical to it keeps the thread in the list,
  // while any other result or an Error drops it.
  const Value running = sym("blob-connection-running");
  for (;;) {
    Value accepted;
    try {
      accepted = tcp::accept(listener, FOREVER);
    } catch (const Error&) {
      return;  // the listening socket failed: the server ends
    }
    if (accepted.is_false()) return;  // the listening socket was closed
    Value connection = blob::make_port(std::make_shared<SocketPort>(accepted));
    // Threads of connections that have ended need not be kept.
    std::erase_if(connections.threads, [&](const Value& t) {
      try {
        return !thread_join(t, 0, running).identical(running);
      } catch (const Error&) {
        return true;
      }
    });
    // The lambda copies table and connection, so both outlive this loop iteration.
    connections.threads.push_back(
        thread_start(make_safe_thread([table, connection] { serve(table, connection); }, Value("blob connection"))));
  }
}

}  // namespace

namespace blob {

Value make_port(std::shared_ptr<Port> port) {
  // The Port is stored as shared_ptr<void> tagged with PORT_TYPE, and port_of casts it back.
  return Value::opaque(std::static_pointer_cast<void>(std::shared_ptr<Port>(std::move(port))), PORT_TYPE);
}

bool port_p(const Value& v) { return v.is_opaque() && v.opaque_type() == PORT_TYPE; }

Port& port_of(const Value& v) {
  if (!port_p(v)) raise("blob: expected a port, got " + write(v));
  // The cast depends on every opaque value tagged PORT_TYPE having been built by make_port from a
  // shared_ptr<Port>.
  return *static_cast<Port*>(v.opaque_ptr().get());
}

Value open_file(const std::string& path, bool output) {
  int flags = output ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
  // The 0644 mode matters only when O_CREAT creates the file. O_CLOEXEC keeps the descriptor out
  // of executed child programs.
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) fail_errno("cannot open " + path, errno);
  return make_port(std::make_shared<FilePort>(fd));
}

Value tcp_connect(const std::string& host, int port, double seconds) {
  return make_port(
      std::make_shared<SocketPort>(tcp::connect(Value(host), Value(port), seconds < 0 ? FOREVER : seconds)));
}

void flush(const Value& port) { port_of(port).flush(); }

void close(const Value& port) { port_of(port).close(); }

}  // namespace blob

Value blob_init(const Value& key, const Value& slot) {
  // With session 0 and no slot, slot 0 is keyed and session becomes 1; with slot 5, session
  // becomes 6. The slot must be a fixnum.
  Value s = slot.is_absent() ? Value(static_cast<long long>(blob::session)) : slot;
  if (!rabbit_setkey(s, key).truthy()) return Value(false);
  blob::session = s.as_fixnum() + 1;
  return s;
}

bool blob_write(const Value& slot, const Value& port, const Value& type, const Value& meta, const Value& data) {
  // All argument checks come before any output, so a false result from here means nothing was
  // written.
  if (!data.is_u8vector() || data.bytes().size() > BLOB_MAX_DATA || !is_u16(type) || !blob::port_p(port)) return false;
  if (!meta.is_false() && !(meta.is_u8vector() && meta.bytes().size() <= BLOB_MAX_META)) return false;
  try {
    Value payload = fastlz_compress(data);
    if (!payload.is_u8vector() || !rabbit_encode(slot, payload).truthy()) return false;
    const auto& p = payload.bytes();
    // The size is checked after compression because only the compressed size is bounded by the
    // header field.
    if (p.size() > BLOB_MAX_PAYLOAD) return false;
    size_t mlen = meta.is_false() ? 0 : meta.bytes().size();
    std::vector<uint8_t> packet(BLOB_HEADER_SIZE);
    put_u32(&packet[0], static_cast<uint32_t>(p.size()));
    // The uncompressed length is informational; readers ignore it.
    put_u32(&packet[4], static_cast<uint32_t>(data.bytes().size()));
    put_u16(&packet[8], static_cast<uint32_t>(type.as_fixnum()));
    put_u32(&packet[10], crc32(std::span<const uint8_t>(p)));
    // Whole seconds, truncated to the low 32 bits.
    put_u32(&packet[14], static_cast<uint32_t>(static_cast<int64_t>(std::trunc(current_time_seconds()))));
    put_u16(&packet[18], static_cast<uint32_t>(mlen));
    if (mlen) packet.insert(packet.end(), meta.bytes().begin(), meta.bytes().end());
    packet.insert(packet.end(), p.begin(), p.end());
    // The packet is written in one call; on a SocketPort it stays in the buffer until flush.
    blob::port_of(port).write(packet);
    return true;
  } catch (const ThreadTerminated&) {
    throw;
  } catch (...) {
    return false;
  }
}

Value blob_read(const Value& slot, const Value& port, const Value& filter) {
  Value result;
  // result is meaningful only when the status is Ok.
  return read_packet_safely(slot, port, filter, result) == ReadStatus::Ok ? result : Value(false);
}

Value blob_client(const Value& slot, const Value& addr, const Value& port) {
  Value client = Value::table();
  table_set(client, sym("addr"), addr);
  table_set(client, sym("port"), port);
  // The dataport entry is added later by blob_remote once it connects.
  table_set(client, sym("session"), slot);
  return client;
}

Value blob_remote(const Value& client, const Value& type, const Value& meta, const Value& data) {
  constexpr double TIMEOUT = 1.0;
  Value connection = Value(false);
  try {
    Value slot = table_ref(client, sym("session"));
    connection = table_ref(client, sym("dataport"), Value(false));
    if (!blob::port_p(connection)) {
      connection = blob::tcp_connect(table_ref(client, sym("addr")).utf8(),
                                     static_cast<int>(table_ref(client, sym("port")).to_int()), TIMEOUT);
      table_set(client, sym("dataport"), connection);
    }
    // Deadlines are reset on every call, so each request gets its own second for sending and for
    // the reply.
    blob::port_of(connection).set_deadlines(TIMEOUT);
    if (blob_write(slot, connection, type, meta, data)) {
      blob::flush(connection);
      Value reply;
      // The reply is read without a filter, so it takes the data path.
      if (read_packet_safely(slot, connection, Value::absent(), reply) == ReadStatus::Ok) return reply;
    }
  } catch (const ThreadTerminated&) {
    throw;
  } catch (...) {
  }
  // Reached on every failure, including a reply that is not Ok. When connecting never happened,
  // connection is still false and close_quietly does nothing.
  close_quietly(connection);
  table_set(client, sym("dataport"), Value(false));
  return Value(false);
}

Value blob_server(const Value& slot, const Value& addr, const Value& port, const Value& proc, const Value& filter) {
  Value listener;
  try {
    listener = tcp::listen(addr, port);
  } catch (const Error&) {
    return Value(false);
  }
  // This table is shared by accept_loop and every serve thread, which read session, filter and
  // proc from it.
  Value table = Value::table();
  table_set(table, sym("addr"), addr);
  table_set(table, sym("port"), port);
  table_set(table, sym("session"), slot);
  table_set(table, sym("proc"), proc);
  table_set(table, sym("filter"), filter);
  return thread_start(make_safe_thread([table, listener] { accept_loop(table, listener); }, Value("blob server")));
}

}  // namespace tavimo
