// The blob client and server over loopback TCP, in one process: the test body holds the runtime
// lock, and every wait (the client's, the server threads', the test's own) gives it up.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "comms/blob.h"
#include "comms/crc.h"
#include "comms/rabbit.h"
#include "core/thread.h"
#include "tests/support/loopback.h"

namespace tavimo::blob_server_test {
namespace {

constexpr int SLOT = 11;

Value bytes_of(const std::string& s) { return Value::u8vector(std::vector<uint8_t>(s.begin(), s.end())); }
std::string text_of(const Value& v) { return v.is_u8vector() ? std::string(v.bytes().begin(), v.bytes().end()) : "#f"; }

// A loopback port that nothing listens on right now.
int free_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class BlobServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rabbit_setkey(SLOT, bytes_of("server key 16 by")).truthy());
    port_ = free_port();
  }
  void TearDown() override { stop(); }

  // A server whose procedure answers each packet: "slow" after 1.5 seconds, "boom" never (it
  // raises), anything else at once with the data reversed; and that counts its connections.
  void start(const Value& filter = Value::absent()) {
    Value proc = Value::procedure("proc", 3, 3, [this](std::span<const Value> a) -> Value {
      std::string data = text_of(a[1]);
      connections_.push_back(a[2]);
      if (data == "boom") raise("proc failed");
      if (data == "slow") thread_sleep(1.5);
      std::string reply(data.rbegin(), data.rend());
      blob_write(a[0], a[2], 5, bytes_of("re"), bytes_of(reply));
      ++replies_;
      return Value();
    });
    Value f = filter.is_absent() ? Value::procedure("accept-all", 3, 3, [](std::span<const Value>) { return Value(1); })
                                 : filter;
    // The port chosen at set-up may have been taken since by another test program: then another.
    auto serve = [&](int p) {
      server_ = blob_server(SLOT, Value("127.0.0.1"), Value(p), proc, f);
      return thread_p(server_);
    };
    if (!serve(port_)) port_ = tavimo::testing::serve_on_free_port(serve);
    ASSERT_TRUE(thread_p(server_));
  }
  void stop() {
    if (!thread_p(server_)) return;
    thread_terminate(server_);
    try {
      thread_join(server_);
    } catch (const Error&) {
    }
    server_ = Value(false);
    thread_sleep(0.1);  // the connection threads end at their next wait
  }
  Value client() { return blob_client(Value(SLOT), Value("127.0.0.1"), Value(port_)); }

  // A plain socket to the server, for what a blob client cannot do.
  int raw_connect() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    int rc = blocking([&] { return ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a); });
    EXPECT_EQ(rc, 0);
    return fd;
  }
  // What arrives on fd until the peer closes it or two seconds pass; ended tells which.
  std::string drain(int fd, bool& ended) {
    std::string got;
    ended = false;
    for (int i = 0; i < 40 && !ended; i++) {
      ssize_t n = blocking([&] {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) return ssize_t{-1};
        char buf[4096];
        ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r > 0) got.append(buf, static_cast<size_t>(r));
        return r;
      });
      ended = n == 0;
    }
    return got;
  }
  // One packet's bytes, as blob_write makes them.
  static std::string packet(const std::string& data) {
    char path[] = "/tmp/blob-packet-XXXXXX";
    int fd = mkstemp(path);
    ::close(fd);
    Value out = blob::open_file(path, true);
    blob_write(SLOT, out, 0, Value(false), bytes_of(data));
    blob::close(out);
    std::string bytes;
    FILE* f = fopen(path, "rb");
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    fclose(f);
    unlink(path);
    return bytes;
  }

  rt::Lock lock_;
  int port_ = 0;
  Value server_ = Value(false);
  std::vector<Value> connections_;
  int replies_ = 0;
};

TEST_F(BlobServer, ReplyOverOneKeptConnection) {
  start();
  Value c = client();
  EXPECT_FALSE(table_has(c, sym("dataport")));
  EXPECT_EQ(text_of(blob_remote(c, 0, Value(false), bytes_of("hello"))), "olleh");
  Value port = table_ref(c, sym("dataport"));
  EXPECT_TRUE(blob::port_p(port));
  EXPECT_EQ(text_of(blob_remote(c, 0, bytes_of("meta"), bytes_of("second call"))), "llac dnoces");
  EXPECT_TRUE(table_ref(c, sym("dataport")).identical(port));
  ASSERT_EQ(connections_.size(), 2u);
  EXPECT_TRUE(connections_[0].identical(connections_[1]));
  // Larger data, compressed on the way there and back.
  std::string big(200000, 'a');
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('b' + i % 20);
  EXPECT_EQ(text_of(blob_remote(c, 0, Value(false), bytes_of(big))), std::string(big.rbegin(), big.rend()));
}

TEST_F(BlobServer, NoServerGivesFalseAndTriesAgainNextTime) {
  Value c = client();
  EXPECT_TRUE(blob_remote(c, 0, Value(false), bytes_of("anyone?")).is_false());
  EXPECT_TRUE(table_ref(c, sym("dataport")).is_false());
  EXPECT_TRUE(blob_remote(c, 0, Value(false), bytes_of("anyone?")).is_false());
  start();
  EXPECT_EQ(text_of(blob_remote(c, 0, Value(false), bytes_of("now"))), "won");
}

TEST_F(BlobServer, LateReplyIsNeverTakenForTheNextAnswer) {
  start();
  Value c = client();
  EXPECT_TRUE(blob_remote(c, 0, Value(false), bytes_of("slow")).is_false());
  EXPECT_TRUE(table_ref(c, sym("dataport")).is_false());
  // The late reply goes out meanwhile, to a closed connection.
  ASSERT_TRUE(testing::eventually([&] { return replies_ == 1; }));
  EXPECT_EQ(text_of(blob_remote(c, 0, Value(false), bytes_of("fast"))), "tsaf");
  EXPECT_EQ(text_of(blob_remote(c, 0, Value(false), bytes_of("again"))), "niaga");
}

TEST_F(BlobServer, ProcedureErrorsAreIgnoredAndTheConnectionGoesOn) {
  start();
  int fd = raw_connect();
  std::string both = packet("boom") + packet("ok");
  ASSERT_EQ(::send(fd, both.data(), both.size(), 0), static_cast<ssize_t>(both.size()));
  ::shutdown(fd, SHUT_WR);
  bool ended = false;
  std::string got = drain(fd, ended);
  ::close(fd);
  EXPECT_TRUE(ended);
  // Only the second packet was answered: one reply packet, byte for byte as blob_write makes it.
  ASSERT_GE(got.size(), 22u);
  auto u32 = [&](size_t i) {
    return (uint32_t{uint8_t(got[i])} << 24) | (uint32_t{uint8_t(got[i + 1])} << 16) |
           (uint32_t{uint8_t(got[i + 2])} << 8) | uint8_t(got[i + 3]);
  };
  auto u16 = [&](size_t i) { return (uint32_t{uint8_t(got[i])} << 8) | uint8_t(got[i + 1]); };
  EXPECT_EQ(u32(0), got.size() - 22);  // the payload fills the rest
  EXPECT_EQ(u32(4), 2u);
  EXPECT_EQ(u16(8), 5u);
  EXPECT_EQ(u16(18), 2u);
  EXPECT_EQ(got.substr(20, 2), "re");
  std::vector<uint8_t> payload(got.begin() + 22, got.end());
  EXPECT_EQ(u32(10), crc32(std::span<const uint8_t>(payload)));
  Value container = rabbit_decode(SLOT, Value::u8vector(payload));
  EXPECT_EQ(container.bytes(), (std::vector<uint8_t>{0x00, 'k', 'o'}));
  EXPECT_EQ(connections_.size(), 2u);
}

TEST_F(BlobServer, PeerThatLeavesEndsItsConnection) {
  start();
  int fd = raw_connect();
  std::string p = packet("bye");
  ASSERT_EQ(::send(fd, p.data(), p.size(), 0), static_cast<ssize_t>(p.size()));
  ::shutdown(fd, SHUT_WR);
  bool ended = false;
  std::string got = drain(fd, ended);
  EXPECT_TRUE(ended) << "the server did not close the connection";
  EXPECT_FALSE(got.empty());
  ::close(fd);
  // Nothing spins once the peer is gone: half a second of waiting costs next to no processor time.
  double before = cpu_seconds();
  thread_sleep(0.5);
  EXPECT_LT(cpu_seconds() - before, 0.25);
}

TEST_F(BlobServer, BrokenAndRefusedPacketsOnTheWire) {
  start();
  int fd = raw_connect();
  // A packet with a bad checksum is dropped; the next one is answered.
  std::string bad = packet("bad");
  bad[bad.size() - 1] ^= 1;
  std::string good = packet("good");
  std::string both = bad + good;
  ASSERT_EQ(::send(fd, both.data(), both.size(), 0), static_cast<ssize_t>(both.size()));
  // Then a header announcing an impossible payload: the server gives the connection up.
  std::string huge(20, '\0');
  huge[0] = huge[1] = huge[2] = huge[3] = '\xFF';
  ASSERT_EQ(::send(fd, huge.data(), huge.size(), 0), 20);
  bool ended = false;
  std::string got = drain(fd, ended);
  ::close(fd);
  EXPECT_TRUE(ended);
  EXPECT_EQ(connections_.size(), 1u);
  ASSERT_GE(got.size(), 22u);
}

TEST_F(BlobServer, FilterDecidesWhatTheProcedureSees) {
  std::vector<int> types;
  Value filter = Value::procedure("filter", 3, 3, [&](std::span<const Value> a) {
    types.push_back(static_cast<int>(a[0].to_int()));
    return Value(a[0].to_int() != 3 ? Value(1) : Value(false));
  });
  start(filter);
  Value c = client();
  EXPECT_EQ(text_of(blob_remote(c, 1, Value(false), bytes_of("ab"))), "ba");
  EXPECT_TRUE(blob_remote(c, 3, Value(false), bytes_of("dropped")).is_false());  // no reply in time
  EXPECT_EQ(text_of(blob_remote(c, 2, Value(false), bytes_of("cd"))), "dc");
  EXPECT_EQ(types, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(connections_.size(), 2u);
}

TEST_F(BlobServer, FilterThatIsNoProcedureDropsEverything) {
  start(Value(false));
  Value c = client();
  EXPECT_TRUE(blob_remote(c, 0, Value(false), bytes_of("x")).is_false());
  EXPECT_TRUE(connections_.empty());
}

TEST_F(BlobServer, BusyAddressAndStoppedServer) {
  start();
  Value second = blob_server(SLOT, Value("127.0.0.1"), Value(port_), Value(false), Value(false));
  EXPECT_TRUE(second.is_false());
  int fd = raw_connect();  // a connection of the server that will be stopped
  Value c = client();
  EXPECT_EQ(text_of(blob_remote(c, 0, Value(false), bytes_of("up"))), "pu");
  stop();
  // The listening socket is gone, and so are the connections.
  bool ended = false;
  drain(fd, ended);
  ::close(fd);
  EXPECT_TRUE(ended);
  EXPECT_TRUE(blob_remote(c, 0, Value(false), bytes_of("down")).is_false());
  EXPECT_TRUE(blob_remote(c, 0, Value(false), bytes_of("down")).is_false());
  // An address that is not this machine's cannot be listened on.
  EXPECT_TRUE(blob_server(SLOT, Value("192.0.2.1"), Value(port_), Value(false), Value(false)).is_false());
}

}  // namespace
}  // namespace tavimo::blob_server_test
