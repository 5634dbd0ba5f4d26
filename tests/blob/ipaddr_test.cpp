/*
 * Tests ipaddr_to_string, which turns a four-byte address into dotted decimal, and host_ipaddr,
 * which gives the local end of a connection to ipaddr::probe_host and ipaddr::probe_port or, when
 * that connection fails, the first address of a named host. A Listener supplies a loopback probe
 * target, and the HostIpaddr fixture restores probe_port after each test.
 */
#include "comms/ipaddr.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace tavimo {
namespace {

TEST(IpaddrToString, DottedDecimal) {
  struct {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {{{10, 0, 0, 1}, "10.0.0.1"},
               {{192, 168, 1, 20}, "192.168.1.20"},
               {{255, 255, 255, 0}, "255.255.255.0"},
               {{0, 0, 0, 0}, "0.0.0.0"},
               {{}, ""}};
  // An empty vector gives an empty string.
  for (const auto& c : cases) EXPECT_TRUE(equal(ipaddr_to_string(Value::u8vector(c.bytes)), Value(c.text))) << c.text;
  EXPECT_TRUE(ipaddr_to_string(Value(false)).is_false());
  // A string or a vector of 16-bit elements raises Error rather than returning #f.
  EXPECT_THROW(ipaddr_to_string(Value("10.0.0.1")), Error);
  EXPECT_THROW(ipaddr_to_string(Value::hvector(HKind::U16, 8)), Error);
}

// A listening socket on the loopback address at a port of the system's choice; connections to it
// complete in the backlog, so no thread has to accept them.
class Listener {
 public:
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose; getsockname then reads the chosen port back.
    a.sin_port = 0;
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    EXPECT_EQ(::listen(fd_, 8), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { close(); }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    // Marking the descriptor closed keeps the destructor from closing it a second time after
    // close().
    fd_ = -1;
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class HostIpaddr : public ::testing::Test {
 protected:
  void SetUp() override { saved_port_ = ipaddr::probe_port; }
  void TearDown() override { ipaddr::probe_port = saved_port_; }
  int saved_port_ = 0;
};

TEST_F(HostIpaddr, ProbeAddressIsTheLoopbackByDefault) {
  EXPECT_EQ(ipaddr::probe_host, "127.0.0.1");
  EXPECT_EQ(ipaddr::probe_port, 80);
}

TEST_F(HostIpaddr, LocalEndOfTheProbeConnection) {
  Listener l;
  ipaddr::probe_port = l.port();
  Value a = host_ipaddr();
  EXPECT_TRUE(equal(a, Value::u8vector({127, 0, 0, 1}))) << write(a);
  EXPECT_TRUE(equal(ipaddr_to_string(a), Value("127.0.0.1")));
  // The name only matters for the fallback.
  EXPECT_TRUE(equal(host_ipaddr(Value("localhost")), Value::u8vector({127, 0, 0, 1})));
}

TEST_F(HostIpaddr, FallsBackToTheNamedHostsFirstAddress) {
  Listener l;
  ipaddr::probe_port = l.port();
  l.close();  // nothing listens there any more: the probe is refused
  EXPECT_TRUE(equal(host_ipaddr(Value("localhost")), Value::u8vector({127, 0, 0, 1})));
  EXPECT_TRUE(equal(host_ipaddr(Value("127.0.0.2")), Value::u8vector({127, 0, 0, 2})));
  // An IPv6 name gives eight 16-bit elements, the last being 1 for ::1, and ipaddr_to_string
  // refuses it.
  Value v6 = host_ipaddr(Value("::1"));
  ASSERT_TRUE(v6.is_hvector());
  EXPECT_EQ(v6.hlength(), 8u);
  EXPECT_TRUE(equal(v6.href(7), 1));
  EXPECT_THROW(ipaddr_to_string(v6), Error);
}

}  // namespace
}  // namespace tavimo
