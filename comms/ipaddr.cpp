/*
 * Finds the address by which this machine reaches the network, and writes IPv4 addresses as dotted
 * text. host_ipaddr first opens a TCP connection to the probe host and port and reads the local
 * end of it with getsockname; only when no connection succeeds does it resolve a host name with
 * getaddrinfo and take the first address, IPv4 ones ahead of IPv6 ones. address_value turns a
 * socket address into the shared value form used by both paths, and AddrInfo frees each lookup
 * list however its scope is left.
 */
#include "comms/ipaddr.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tavimo {

namespace ipaddr {

std::string probe_host = "127.0.0.1";
int probe_port = 80;

}  // namespace ipaddr

namespace {

Value address_value(const sockaddr* sa) {
  if (sa->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
    // s_addr is kept in network byte order, so its four bytes in memory are already most
    // significant first.
    const auto* b = reinterpret_cast<const uint8_t*>(&in->sin_addr.s_addr);
    return Value::u8vector(b, 4);
  }
  if (sa->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    Value v = Value::hvector(HKind::U16, 8);
    for (int i = 0; i < 8; i++)
      v.hset(i, Value((in6->sin6_addr.s6_addr[2 * i] << 8) | in6->sin6_addr.s6_addr[2 * i + 1]));
    return v;
  }
  return Value(false);
}

// Owns a getaddrinfo list and frees it when the scope ends, whether by a return or by a raised
// error.
struct AddrInfo {
  addrinfo* list = nullptr;
  ~AddrInfo() {
    if (list) freeaddrinfo(list);
  }
};

// The local address of a connection to the probe host, or false when none can be made. Raises
// when the connection is made but its local address cannot be read.
Value probe_local_address() {
  AddrInfo ai;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  // The port is passed as numeric text, so no service-name lookup is made.
  hints.ai_flags = AI_NUMERICSERV;
  std::string port = std::to_string(ipaddr::probe_port);
  if (getaddrinfo(ipaddr::probe_host.c_str(), port.c_str(), &hints, &ai.list) != 0) return Value(false);
  for (addrinfo* a = ai.list; a; a = a->ai_next) {
    int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int rc;
    // A connect interrupted by a signal is retried rather than treated as a failure.
    do rc = ::connect(fd, a->ai_addr, a->ai_addrlen);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
      ::close(fd);
      continue;
    }
    sockaddr_storage local{};
    socklen_t len = sizeof local;
    int got = ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len);
    // errno is saved before close, which may overwrite it.
    int err = errno;
    ::close(fd);
    if (got != 0) raise(std::string("host-ipaddr: cannot read the local address: ") + std::strerror(err));
    return address_value(reinterpret_cast<sockaddr*>(&local));
  }
  return Value(false);
}

// The addresses of a host name, IPv4 first; false when the lookup fails.
Value host_addresses(const std::string& name) {
  AddrInfo ai;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &ai.list) != 0) return Value(false);
  std::vector<Value> v4, v6;
  for (addrinfo* a = ai.list; a; a = a->ai_next) {
    Value addr = address_value(a->ai_addr);
    if (addr.is_false()) continue;
    // Every address that address_value accepted and that is not AF_INET is AF_INET6.
    auto& into = a->ai_family == AF_INET ? v4 : v6;
    bool seen = false;
    // Each distinct address is kept once, in the order first seen.
    for (const auto& x : into) seen = seen || equal(x, addr);
    if (!seen) into.push_back(addr);
  }
  v4.insert(v4.end(), v6.begin(), v6.end());
  return list_from(v4);
}

std::string own_host_name() {
  char buf[256] = {};
  // Passing one byte less than the buffer keeps its last zero byte, so the name stays terminated
  // even if it is truncated.
  if (gethostname(buf, sizeof buf - 1) != 0) return {};
  return buf;
}

}  // namespace

Value host_ipaddr(const Value& name) {
  Value found = probe_local_address();
  if (!found.is_false()) return found;
  Value addrs;
  // Any Error raised while picking the name or looking it up becomes false.
  try {
    addrs = host_addresses(name.is_absent() ? own_host_name() : name.utf8());
  } catch (const Error&) {
    return Value(false);
  }
  if (addrs.is_false()) return addrs;
  // A lookup that succeeds but yields no usable address gives an empty list, and that raises.
  if (!addrs.is_pair()) raise("host-ipaddr: no address for the host");
  return addrs.car();
}

Value ipaddr_to_string(const Value& addr) {
  if (addr.is_false()) return addr;
  if (!addr.is_u8vector()) raise("ipaddr->string: expected an IPv4 address, got " + write(addr));
  std::string out;
  for (uint8_t b : addr.bytes()) {
    if (!out.empty()) out.push_back('.');
    out += std::to_string(b);
  }
  return Value(out);
}

}  // namespace tavimo
