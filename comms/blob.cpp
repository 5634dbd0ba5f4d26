#include "comms/blob.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "comms/crc.h"
#include "comms/rabbit.h"
#include "core/thread.h"
#include "core/timetext.h"

namespace tavimo {

namespace blob {

int64_t session = 0;

}  // namespace blob

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

const char* const PORT_TYPE = "blob-port";

[[noreturn]] void fail_errno(const std::string& what, int err) { raise("blob: " + what + ": " + std::strerror(err)); }

Deadline deadline_in(double seconds) {
  if (seconds < 0) return std::nullopt;
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Waits until fd is ready for events or the deadline passes; true when ready. The wait gives the
// runtime lock up, in slices short enough that a thread asked to end does so soon.
bool wait_fd(int fd, short events, const Deadline& deadline) {
  constexpr int SLICE_MS = 50;
  for (;;) {
    int ms = SLICE_MS;
    if (deadline) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return false;
      if (left < ms) ms = static_cast<int>(left);
    }
    int r = blocking([&] {
      pollfd p{fd, events, 0};
      int n = ::poll(&p, 1, ms);
      return n < 0 && errno == EINTR ? 0 : n;
    });
    if (r != 0) return true;  // ready, or an error that the next call on fd reports
  }
}

// A plain file.
class FilePort : public blob::Port {
 public:
  explicit FilePort(int fd) : fd_(fd) {}
  ~FilePort() override { close(); }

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
      if (n <= 0) fail_errno("write failed", n < 0 ? errno : EIO);
      done += static_cast<size_t>(n);
    }
  }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// A connected TCP socket with input and output deadlines.
class SocketPort : public blob::Port {
 public:
  explicit SocketPort(int fd) : fd_(fd) {}
  ~SocketPort() override { close(); }

  size_t read(std::span<uint8_t> out) override {
    size_t done = 0;
    while (done < out.size()) {
      if (fd_ < 0) raise("blob: read from a closed port");
      ssize_t n = ::recv(fd_, out.data() + done, out.size() - done, MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n == 0) break;  // the peer closed its end
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) fail_errno("read failed", errno);
      if (!wait_fd(fd_, POLLIN, input_)) break;  // the deadline passed: give up with what came
    }
    return done;
  }
  void write(std::span<const uint8_t> bytes) override {
    size_t done = 0;
    while (done < bytes.size()) {
      if (fd_ < 0) raise("blob: write to a closed port");
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) fail_errno("write failed", n == 0 ? EIO : errno);
      if (!wait_fd(fd_, POLLOUT, output_)) raise("blob: write timed out");
    }
  }
  void set_deadlines(double seconds) override {
    input_ = deadline_in(seconds);
    output_ = input_;
  }
  void close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  Deadline input_;
  Deadline output_;
};

// Resolves host and port for a stream socket; the caller frees the list.
addrinfo* resolve(const std::string& host, int port, bool passive) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  int rc = blocking([&] { return getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &list); });
  if (rc != 0) raise("blob: cannot resolve " + host + ": " + gai_strerror(rc));
  return list;
}

struct AddrList {
  addrinfo* list;
  ~AddrList() { freeaddrinfo(list); }
};

// A listening socket, closed when the last holder lets go.
struct Listener {
  int fd = -1;
  ~Listener() {
    if (fd >= 0) ::close(fd);
  }
};

std::shared_ptr<Listener> listen_on(const std::string& host, int port) {
  AddrList addrs{resolve(host, port, true)};
  int err = EADDRNOTAVAIL;
  for (addrinfo* a = addrs.list; a; a = a->ai_next) {
    auto l = std::make_shared<Listener>();
    l->fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (l->fd < 0) {
      err = errno;
      continue;
    }
    int one = 1;
    setsockopt(l->fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(l->fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(l->fd, 16) == 0) return l;
    err = errno;
  }
  fail_errno("cannot listen on " + host + ":" + std::to_string(port), err);
}

// ---- packets ----

void put_u32(uint8_t* p, uint32_t v) {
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
  uint32_t type = get_u16(header + 8);
  uint32_t crc = get_u32(header + 10);
  uint32_t time = get_u32(header + 14);
  uint32_t mlen = get_u16(header + 18);
  if (plen > BLOB_MAX_PAYLOAD) return ReadStatus::Broken;
  Value meta = Value(false);
  if (mlen > 0) {
    meta = Value::u8vector(std::vector<uint8_t>(mlen));
    if (!read_fully(port, meta.bytes())) return ReadStatus::Broken;
  }
  std::vector<uint8_t> payload;
  if (!read_payload(port, plen, payload)) return ReadStatus::Broken;

  Value mode = Value(1);
  if (!filter.is_absent()) {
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
    if (blob::port_p(port)) blob::port_of(port).close();
  } catch (const Error&) {
  }
}

// ---- server ----

// Closes a port when the scope ends, however it ends.
struct ClosePort {
  const Value& port;
  ~ClosePort() { close_quietly(port); }
};

void serve(const Value& table, const Value& connection) {
  ClosePort closer{connection};
  try {
    for (;;) {
      Value slot = table_ref(table, sym("session"));
      Value filter = table_ref(table, sym("filter"));
      Value data;
      ReadStatus status = read_packet_safely(slot, connection, filter, data);
      if (status == ReadStatus::Broken) break;
      if (status == ReadStatus::Rejected) continue;
      try {
        table_ref(table, sym("proc"))(slot, data, connection);
      } catch (const ThreadTerminated&) {
        throw;
      } catch (...) {
        // The procedure's failures are its own; the connection goes on.
      }
      blob::flush(connection);
    }
  } catch (const Error&) {
    // A broken connection ends here.
  }
}

// Ends the threads of a server's connections when the server's thread ends.
struct Connections {
  std::vector<Value> threads;
  ~Connections() {
    for (const Value& t : threads) {
      try {
        thread_terminate(t);
      } catch (...) {
      }
    }
  }
};

void accept_loop(const Value& table, const std::shared_ptr<Listener>& listener) {
  struct CloseListener {
    Listener& l;
    ~CloseListener() {
      if (l.fd >= 0) ::close(l.fd);
      l.fd = -1;
    }
  } closer{*listener};
  Connections connections;
  const Value running = sym("blob-connection-running");
  for (;;) {
    wait_fd(listener->fd, POLLIN, std::nullopt);
    int fd = ::accept4(listener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
      return;  // the listening socket failed: the server ends
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Value connection = blob::make_port(std::make_shared<SocketPort>(fd));
    // Threads of connections that have ended need not be kept.
    std::erase_if(connections.threads, [&](const Value& t) {
      try {
        return !thread_join(t, 0, running).identical(running);
      } catch (const Error&) {
        return true;
      }
    });
    connections.threads.push_back(
        thread_start(make_safe_thread([table, connection] { serve(table, connection); }, Value("blob connection"))));
  }
}

}  // namespace

namespace blob {

Value make_port(std::shared_ptr<Port> port) {
  return Value::opaque(std::static_pointer_cast<void>(std::shared_ptr<Port>(std::move(port))), PORT_TYPE);
}

bool port_p(const Value& v) { return v.is_opaque() && v.opaque_type() == PORT_TYPE; }

Port& port_of(const Value& v) {
  if (!port_p(v)) raise("blob: expected a port, got " + write(v));
  return *static_cast<Port*>(v.opaque_ptr().get());
}

Value open_file(const std::string& path, bool output) {
  int flags = output ? (O_WRONLY | O_CREAT | O_TRUNC) : O_RDONLY;
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) fail_errno("cannot open " + path, errno);
  return make_port(std::make_shared<FilePort>(fd));
}

Value tcp_connect(const std::string& host, int port, double seconds) {
  Deadline deadline = deadline_in(seconds);
  AddrList addrs{resolve(host, port, false)};
  int err = ECONNREFUSED;
  for (addrinfo* a = addrs.list; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    int rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      if (wait_fd(fd, POLLOUT, deadline)) {
        socklen_t len = sizeof err;
        rc = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0 ? 0 : -1;
      } else {
        err = ETIMEDOUT;
      }
    } else if (rc != 0) {
      err = errno;
    }
    if (rc == 0) {
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return make_port(std::make_shared<SocketPort>(fd));
    }
    ::close(fd);
  }
  fail_errno("cannot connect to " + host + ":" + std::to_string(port), err);
}

void flush(const Value& port) { port_of(port).flush(); }

void close(const Value& port) { port_of(port).close(); }

}  // namespace blob

Value blob_init(const Value& key, const Value& slot) {
  Value s = slot.is_absent() ? Value(static_cast<long long>(blob::session)) : slot;
  if (!rabbit_setkey(s, key).truthy()) return Value(false);
  blob::session = s.as_fixnum() + 1;
  return s;
}

bool blob_write(const Value& slot, const Value& port, const Value& type, const Value& meta, const Value& data) {
  if (!data.is_u8vector() || data.bytes().size() > BLOB_MAX_DATA || !is_u16(type) || !blob::port_p(port)) return false;
  if (!meta.is_false() && !(meta.is_u8vector() && meta.bytes().size() <= BLOB_MAX_META)) return false;
  try {
    Value payload = fastlz_compress(data);
    if (!payload.is_u8vector() || !rabbit_encode(slot, payload).truthy()) return false;
    const auto& p = payload.bytes();
    if (p.size() > BLOB_MAX_PAYLOAD) return false;
    size_t mlen = meta.is_false() ? 0 : meta.bytes().size();
    std::vector<uint8_t> packet(BLOB_HEADER_SIZE);
    put_u32(&packet[0], static_cast<uint32_t>(p.size()));
    put_u32(&packet[4], static_cast<uint32_t>(data.bytes().size()));
    put_u16(&packet[8], static_cast<uint32_t>(type.as_fixnum()));
    put_u32(&packet[10], crc32(std::span<const uint8_t>(p)));
    put_u32(&packet[14], static_cast<uint32_t>(static_cast<int64_t>(std::trunc(current_time_seconds()))));
    put_u16(&packet[18], static_cast<uint32_t>(mlen));
    if (mlen) packet.insert(packet.end(), meta.bytes().begin(), meta.bytes().end());
    packet.insert(packet.end(), p.begin(), p.end());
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
  return read_packet_safely(slot, port, filter, result) == ReadStatus::Ok ? result : Value(false);
}

Value blob_client(const Value& slot, const Value& addr, const Value& port) {
  Value client = Value::table();
  table_set(client, sym("addr"), addr);
  table_set(client, sym("port"), port);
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
    blob::port_of(connection).set_deadlines(TIMEOUT);
    if (blob_write(slot, connection, type, meta, data)) {
      blob::flush(connection);
      Value reply;
      if (read_packet_safely(slot, connection, Value::absent(), reply) == ReadStatus::Ok) return reply;
    }
  } catch (const ThreadTerminated&) {
    throw;
  } catch (...) {
  }
  close_quietly(connection);
  table_set(client, sym("dataport"), Value(false));
  return Value(false);
}

Value blob_server(const Value& slot, const Value& addr, const Value& port, const Value& proc, const Value& filter) {
  std::shared_ptr<Listener> listener;
  try {
    listener = listen_on(addr.utf8(), static_cast<int>(port.to_int()));
  } catch (const Error&) {
    return Value(false);
  }
  Value table = Value::table();
  table_set(table, sym("addr"), addr);
  table_set(table, sym("port"), port);
  table_set(table, sym("session"), slot);
  table_set(table, sym("proc"), proc);
  table_set(table, sym("filter"), filter);
  return thread_start(make_safe_thread([table, listener] { accept_loop(table, listener); }, Value("blob server")));
}

}  // namespace tavimo
