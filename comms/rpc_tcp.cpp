#include "comms/rpc_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/thread.h"

namespace tavimo::tcp {

namespace {

using Clock = std::chrono::steady_clock;
using Deadline = std::optional<Clock::time_point>;

// The longest single wait: a thread asked to terminate ends within about this much.
constexpr int SLICE_MS = 100;

struct Port {
  int fd = -1;
  bool listening = false;
  Deadline in_deadline, out_deadline;
  std::vector<uint8_t> out;
  double pace = 0;        // seconds that each byte moved adds to the deadlines
  uint64_t sent = 0;      // bytes handed to the kernel
  uint64_t credited = 0;  // bytes of them that have added their time, or never will
  ~Port() {
    if (fd >= 0) ::close(fd);
  }
};

std::shared_ptr<Port> port_of(const Value& v) { return v.opaque_as<Port>("tcp-port"); }

Value make_port(int fd, bool listening) {
  auto p = std::make_shared<Port>();
  p->fd = fd;
  p->listening = listening;
  return Value::opaque(p, "tcp-port");
}

Deadline after(double seconds) {
  if (!(seconds < FOREVER)) return std::nullopt;
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(seconds, 0.0)));
}

std::string errtext(int e) { return std::strerror(e); }

// Waits at most one slice for fd to be ready for events: 1 when it is, 0 when the slice passed,
// -1 when the deadline has passed and fd is not ready. The wait gives the runtime lock up; a
// thread that gets it back only after the deadline (another thread held it) still takes what
// is there by then, since its own lateness is no fault of the peer's.
int wait_slice(int fd, short events, const Deadline& deadline) {
  int ms = SLICE_MS;
  if (deadline) {
    auto left = *deadline - Clock::now();
    if (left <= Clock::duration::zero()) {
      pollfd p{fd, events, 0};
      return ::poll(&p, 1, 0) > 0 ? 1 : -1;
    }
    double left_ms = std::chrono::duration<double, std::milli>(left).count();
    ms = static_cast<int>(std::min<double>(SLICE_MS, std::ceil(left_ms)));
  }
  int r = blocking([&] {
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, ms);
    return n < 0 && errno == EINTR ? 0 : n;
  });
  return r != 0 ? 1 : 0;  // ready, or an error that the caller's next call reports
}

// Waits until fd is ready for events or the deadline passes (false).
bool wait_fd(int fd, short events, const Deadline& deadline) {
  for (;;) {
    int r = wait_slice(fd, events, deadline);
    if (r != 0) return r > 0;
  }
}

void extend(Deadline& deadline, double seconds) {
  if (deadline) *deadline += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Adds the time of the output bytes that the peer has acknowledged since the last call to both
// deadlines. Bytes still in this side's send buffer add nothing: a peer that takes nothing gains
// nothing, however much was written.
void credit_acknowledged(Port& p) {
  if (p.pace <= 0 || p.credited >= p.sent || p.fd < 0) return;
  int queued = 0;
  if (::ioctl(p.fd, SIOCOUTQ, &queued) < 0 || queued < 0) return;
  uint64_t acknowledged = p.sent - std::min<uint64_t>(p.sent, static_cast<uint64_t>(queued));
  if (acknowledged <= p.credited) return;
  double seconds = p.pace * static_cast<double>(acknowledged - p.credited);
  p.credited = acknowledged;
  extend(p.in_deadline, seconds);
  extend(p.out_deadline, seconds);
}

// Waits on a connected port, whose deadline (one of its own two) moves while it waits as the
// peer acknowledges output.
bool wait_port(Port& p, short events, const Deadline& deadline) {
  for (;;) {
    credit_acknowledged(p);
    int r = wait_slice(p.fd, events, deadline);
    if (r != 0) return r > 0;
  }
}

void set_nodelay(int fd) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

struct AddrInfo {
  addrinfo* list = nullptr;
  ~AddrInfo() {
    if (list) freeaddrinfo(list);
  }
};

// Resolves host and port; raises with the resolver's text on failure.
void resolve(const Value& host, const Value& port, bool passive, AddrInfo& out, const char* what) {
  if (!host.is_string() && !(passive && host.is_false())) raise(std::string(what) + ": bad address " + write(host));
  if (!port.is_integer_exact() || port.to_int() < 0 || port.to_int() > 65535)
    raise(std::string(what) + ": bad port " + write(port));
  std::string h = host.is_string() ? host.utf8() : std::string();
  std::string p = std::to_string(port.to_int());
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  int r = blocking([&] { return getaddrinfo(h.empty() ? nullptr : h.c_str(), p.c_str(), &hints, &out.list); });
  if (r != 0) raise(std::string(what) + ": " + h + ":" + p + ": " + gai_strerror(r));
}

}  // namespace

Value connect(const Value& host, const Value& port, double seconds) {
  Deadline deadline = after(seconds);
  AddrInfo ai;
  resolve(host, port, false, ai, "tcp connect");
  std::string last = "no address";
  for (addrinfo* a = ai.list; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last = errtext(errno);
      continue;
    }
    Value v = make_port(fd, false);  // closes fd when this attempt fails
    int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
    if (r < 0 && errno != EINPROGRESS) {
      last = errtext(errno);
      continue;
    }
    if (r < 0) {
      if (!wait_fd(fd, POLLOUT, deadline)) {
        last = "timed out";
        continue;
      }
      int err = 0;
      socklen_t len = sizeof err;
      ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
      if (err != 0) {
        last = errtext(err);
        continue;
      }
    }
    set_nodelay(fd);
    return v;
  }
  raise("tcp connect: " + display(host) + ":" + display(port) + ": " + last);
}

Value listen(const Value& address, const Value& port) {
  AddrInfo ai;
  resolve(address, port, true, ai, "tcp listen");
  std::string last = "no address";
  for (addrinfo* a = ai.list; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      last = errtext(errno);
      continue;
    }
    Value v = make_port(fd, true);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) < 0 || ::listen(fd, 128) < 0) {
      last = errtext(errno);
      continue;
    }
    return v;
  }
  raise("tcp listen: " + display(address) + ":" + display(port) + ": " + last);
}

Value accept(const Value& listener, double seconds) {
  auto l = port_of(listener);
  if (!l->listening) raise("tcp accept: not a listening port");
  Deadline deadline = after(seconds);
  for (;;) {
    if (l->fd < 0) return Value(false);
    int fd = ::accept4(l->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      set_nodelay(fd);
      return make_port(fd, false);
    }
    // A connection that went away before it was taken, or no descriptors left for now: wait for
    // the next one rather than giving up the listening port.
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED && errno != EMFILE &&
        errno != ENFILE && errno != ENOBUFS && errno != ENOMEM && errno != EPROTO)
      raise("tcp accept: " + errtext(errno));
    if (!wait_fd(l->fd, POLLIN, deadline)) return Value(false);
  }
}

int local_port(const Value& port) {
  auto p = port_of(port);
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (p->fd < 0 || ::getsockname(p->fd, reinterpret_cast<sockaddr*>(&ss), &len) < 0)
    raise("tcp local port: port closed");
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
}

void set_input_deadline(const Value& port, double seconds) { port_of(port)->in_deadline = after(seconds); }
void set_output_deadline(const Value& port, double seconds) { port_of(port)->out_deadline = after(seconds); }

void set_pace(const Value& port, double seconds_per_byte) {
  auto p = port_of(port);
  p->pace = std::max(seconds_per_byte, 0.0);
  p->credited = p->sent;
}

bool readable(const Value& port) {
  auto p = port_of(port);
  if (p->fd < 0) return true;  // a closed port reads the end of the stream at once
  return wait_port(*p, POLLIN, p->in_deadline);
}

std::string peer_address(const Value& port) {
  auto p = port_of(port);
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (p->fd < 0 || ::getpeername(p->fd, reinterpret_cast<sockaddr*>(&ss), &len) < 0) return "?";
  char text[INET6_ADDRSTRLEN] = "?";
  if (ss.ss_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr, text, sizeof text);
  else if (ss.ss_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&ss)->sin_addr, text, sizeof text);
  return text;
}

size_t read(const Value& port, std::span<uint8_t> out) {
  auto p = port_of(port);
  size_t got = 0;
  while (got < out.size() && p->fd >= 0) {
    ssize_t n = ::recv(p->fd, out.data() + got, out.size() - got, 0);
    if (n > 0) {
      got += static_cast<size_t>(n);
      if (p->pace > 0) extend(p->in_deadline, p->pace * static_cast<double>(n));
    } else if (n == 0) {
      break;  // end of stream
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (!wait_port(*p, POLLIN, p->in_deadline)) break;
    } else {
      break;  // a reset connection ends the stream as well
    }
  }
  return got;
}

void write(const Value& port, std::span<const uint8_t> bytes) {
  auto p = port_of(port);
  p->out.insert(p->out.end(), bytes.begin(), bytes.end());
}

void flush(const Value& port) {
  auto p = port_of(port);
  size_t sent = 0;
  std::vector<uint8_t> out = std::move(p->out);
  p->out.clear();
  while (sent < out.size()) {
    if (p->fd < 0) raise("tcp write: port closed");
    ssize_t n = ::send(p->fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n >= 0) {
      sent += static_cast<size_t>(n);
      p->sent += static_cast<uint64_t>(n);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (!wait_port(*p, POLLOUT, p->out_deadline)) raise("tcp write: timed out");
    } else {
      raise("tcp write: " + errtext(errno));
    }
  }
}

void close(const Value& port) {
  auto p = port_of(port);
  if (p->fd >= 0) ::close(p->fd);
  p->fd = -1;
  p->out.clear();
}

bool port_p(const Value& v) { return v.is_opaque() && v.opaque_type() == "tcp-port"; }
bool open_p(const Value& port) { return port_p(port) && port_of(port)->fd >= 0; }

}  // namespace tavimo::tcp
