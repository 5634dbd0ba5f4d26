#include "comms/rpc_tcp.h"

#include <arpa/inet.h>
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

// Waits until fd is ready for events or the deadline passes (false). Each slice of the wait
// gives the runtime lock up.
bool wait_fd(int fd, short events, const Deadline& deadline) {
  for (;;) {
    int ms = SLICE_MS;
    if (deadline) {
      auto left = *deadline - Clock::now();
      if (left <= Clock::duration::zero()) return false;
      double left_ms = std::chrono::duration<double, std::milli>(left).count();
      ms = static_cast<int>(std::min<double>(SLICE_MS, std::ceil(left_ms)));
    }
    int r = blocking([&] {
      pollfd p{fd, events, 0};
      int n = ::poll(&p, 1, ms);
      return n < 0 && errno == EINTR ? 0 : n;
    });
    if (r != 0) return true;  // ready, or an error that the caller's next call reports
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

bool readable(const Value& port) {
  auto p = port_of(port);
  if (p->fd < 0) return true;  // a closed port reads the end of the stream at once
  return wait_fd(p->fd, POLLIN, p->in_deadline);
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
    } else if (n == 0) {
      break;  // end of stream
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (!wait_fd(p->fd, POLLIN, p->in_deadline)) break;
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
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
      if (!wait_fd(p->fd, POLLOUT, p->out_deadline)) raise("tcp write: timed out");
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
