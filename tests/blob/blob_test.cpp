/*
 * Exercises blob packets: blob_write frames data as a 20-byte big-endian header (payload length,
 * data length, type, CRC-32 of the payload, time in seconds, meta length), then the meta bytes in
 * clear, then a payload that is a container starting with a flag byte, enciphered under a rabbit
 * key slot; blob_read checks and undoes this. The BlobFile fixture gives each test a private
 * directory and file, keys SLOT, and saves blob::session for tests that change it. Tests write
 * through written(), plant raw bytes with put(), and read with read_back(), which always starts at
 * the first packet.
 */
#include "comms/blob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "comms/crc.h"
#include "comms/rabbit.h"
#include "core/timetext.h"

namespace tavimo {
namespace {

namespace fs = std::filesystem;

// Key slot used by writer and reader alike; the fixture keys it before each test.
constexpr int SLOT = 9;

Value bytes_of(const std::string& s) { return Value::u8vector(std::vector<uint8_t>(s.begin(), s.end())); }
Value bytes_of(std::vector<uint8_t> v) { return Value::u8vector(std::move(v)); }

// Reads four bytes as a big-endian number: bytes 00 00 00 0B at i give 11. The caller must keep i
// + 3 inside p.
uint32_t u32_at(const std::vector<uint8_t>& p, size_t i) {
  return (uint32_t{p[i]} << 24) | (uint32_t{p[i + 1]} << 16) | (uint32_t{p[i + 2]} << 8) | p[i + 3];
}
// Big-endian two-byte read, returned widened: bytes FF FF give 65535.
uint32_t u16_at(const std::vector<uint8_t>& p, size_t i) { return (uint32_t{p[i]} << 8) | p[i + 1]; }

// Packets written to and read from a file in a directory of the test's own.
class BlobFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable buffer;
    // the directory and everything in it is removed at tear-down.
    std::string tmpl = (fs::temp_directory_path() / "blob-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = (dir_ / "packets").string();
    ASSERT_TRUE(rabbit_setkey(SLOT, bytes_of("0123456789abcdef")).truthy());
    // InitCountsSlotsUp sets blob::session; saving it here lets TearDown put it back for the tests
    // that follow.
    saved_session_ = blob::session;
  }
  void TearDown() override {
    blob::session = saved_session_;
    fs::remove_all(dir_);
  }

  // Writes the packets of `write` into the file and returns its bytes.
  template <class F>
  std::vector<uint8_t> written(F&& write) {
    // Opened for writing; the port is closed before the file is read, so the returned bytes are
    // what the file holds after close.
    Value out = blob::open_file(path_, true);
    write(out);
    blob::close(out);
    std::ifstream in(path_, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  void put(const std::vector<uint8_t>& bytes) {
    // The ofstream truncates the file first, so afterwards the file holds exactly the given bytes.
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  Value read_back(const Value& filter = Value::absent()) {
    // A fresh port on every call, so each read_back starts at the first packet; Value::absent()
    // stands for no filter.
    Value in = blob::open_file(path_, false);
    return blob_read(SLOT, in, filter);
  }

  fs::path dir_;
  std::string path_;
  int64_t saved_session_ = 0;
};

TEST_F(BlobFile, TenBytesWithoutMeta) {
  Value data = bytes_of("ten bytes!");
  // Truncated to whole seconds because the header stores seconds; the time field must fall between
  // the two readings.
  double before = std::trunc(current_time_seconds());
  auto p = written([&](const Value& out) { EXPECT_TRUE(blob_write(SLOT, out, 2, Value(false), data)); });
  double after = std::trunc(current_time_seconds());
  // 20 header bytes, no meta, and an 11-byte payload.
  ASSERT_EQ(p.size(), 20u + 11u);
  EXPECT_EQ(u32_at(p, 0), 11u);  // a stored container: flag byte and the 10 bytes
  EXPECT_EQ(u32_at(p, 4), 10u);
  EXPECT_EQ(u16_at(p, 8), 2u);
  std::vector<uint8_t> payload(p.begin() + 20, p.end());
  EXPECT_EQ(u32_at(p, 10), crc32(std::span<const uint8_t>(payload)));
  EXPECT_GE(u32_at(p, 14), static_cast<uint32_t>(before));
  EXPECT_LE(u32_at(p, 14), static_cast<uint32_t>(after));
  // Meta given as false means a meta length of zero.
  EXPECT_EQ(u16_at(p, 18), 0u);
  // The payload is the container enciphered under the slot.
  Value plain = rabbit_decode(SLOT, bytes_of(payload));
  std::vector<uint8_t> container = {0x00};
  container.insert(container.end(), data.bytes().begin(), data.bytes().end());
  EXPECT_EQ(plain.bytes(), container);
  EXPECT_TRUE(equal(read_back(), data));
}

TEST_F(BlobFile, MetaTravelsInClear) {
  // 5004 bytes, nearly all one letter, so compression must bring the payload below the data size.
  Value data = bytes_of(std::string(5000, 'z') + "tail");
  auto p = written([&](const Value& out) { EXPECT_TRUE(blob_write(SLOT, out, BLOBTYPE_PCAP, bytes_of("abc"), data)); });
  uint32_t plen = u32_at(p, 0);
  EXPECT_LT(plen, 5004u);  // compressed
  // The three meta bytes sit between header and payload and are not enciphered.
  EXPECT_EQ(p.size(), 20u + 3u + plen);
  EXPECT_EQ(u16_at(p, 18), 3u);
  EXPECT_EQ(std::string(p.begin() + 20, p.begin() + 23), "abc");
  EXPECT_TRUE(equal(read_back(), data));
}

TEST_F(BlobFile, FilterChoosesDataRawPacketOrNothing) {
  Value data = bytes_of("payload");
  std::vector<std::string> calls;
  Value mode;
  // The filter gets type, meta and time in that order; its result, chosen through mode, decides
  // what blob_read returns: 1 gives the data, true the packet's raw bytes, false gives #f.
  Value filter = Value::procedure("filter", 3, 3, [&](std::span<const Value> a) {
    calls.push_back(write(a[0]) + " " + write(a[1]) + " " + write(a[2]));
    return mode;
  });
  auto p = written([&](const Value& out) {
    EXPECT_TRUE(blob_write(SLOT, out, 7, Value(false), data));
    EXPECT_TRUE(blob_write(SLOT, out, 8, bytes_of("m"), bytes_of("second")));
  });
  // The filter's third argument is the header's time field, printed as a decimal number.
  const std::string time0 = std::to_string(u32_at(p, 14));
  mode = Value(1);
  EXPECT_TRUE(equal(read_back(filter), data));
  ASSERT_EQ(calls.size(), 1u);
  // A packet without meta is handed to the filter as #f.
  EXPECT_EQ(calls[0], "7 #f " + time0);
  mode = Value(true);
  Value raw = read_back(filter);
  ASSERT_TRUE(raw.is_u8vector());
  // The first packet has no meta, so its raw bytes end at 20 plus its payload length.
  size_t first = 20 + u32_at(p, 0);
  EXPECT_EQ(raw.bytes(), std::vector<uint8_t>(p.begin(), p.begin() + first));
  // A refused packet is consumed: the next read starts at the following one.
  Value in = blob::open_file(path_, false);
  mode = Value(false);
  EXPECT_TRUE(blob_read(SLOT, in, filter).is_false());
  mode = Value(1);
  EXPECT_TRUE(equal(blob_read(SLOT, in, filter), bytes_of("second")));
  // Meta bytes reach the filter as a u8vector.
  EXPECT_EQ(calls.back().substr(0, 9), "8 #u8(109");
  // A filter that is not a procedure, or that raises, drops every packet.
  EXPECT_TRUE(read_back(Value(1)).is_false());
  Value raising = Value::procedure("raising", 3, 3, [](std::span<const Value>) -> Value { raise("no"); });
  EXPECT_TRUE(read_back(raising).is_false());
}

TEST_F(BlobFile, EachHeaderFieldCorrupted) {
  Value data = bytes_of("some data that is long enough to be compressed, compressed, compressed");
  auto good = written([&](const Value& out) { EXPECT_TRUE(blob_write(SLOT, out, 3, bytes_of("meta"), data)); });
  // Each case flips one bit of one byte; still_reads says whether the packet should still give its
  // data.
  struct Case {
    const char* field;
    size_t offset;
    bool still_reads;
  } cases[] = {
      {"payload length, high byte", 0, false},
      {"payload length, low byte", 3, false},
      {"data length", 5, true},
      {"type", 9, true},
      {"crc", 12, false},
      {"time", 17, true},
      {"meta length, high byte", 18, false},
      {"meta length, low byte", 19, false},
      {"meta byte", 21, true},
      {"first payload byte", 24, false},
      {"last payload byte", good.size() - 1, false},
  };
  // With meta "meta" at offsets 20 to 23 the payload starts at 24. Changing data length, type,
  // time or a meta byte does not stop the data being read; a changed payload length, meta length,
  // CRC or payload byte makes the read give #f.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    // Both the lowest and the highest bit, so the result holds whichever end of the byte is hit.
    for (uint8_t flip : {0x01, 0x80}) {
      auto bad = good;
      bad[c.offset] ^= flip;
      put(bad);
      Value got = read_back();
      if (c.still_reads)
        EXPECT_TRUE(equal(got, data));
      else
        EXPECT_TRUE(got.is_false()) << write(got);
    }
  }
}

TEST_F(BlobFile, CutPacketsAndEmptyFilesReadFalse) {
  auto good =
      written([&](const Value& out) { EXPECT_TRUE(blob_write(SLOT, out, 0, bytes_of("mm"), bytes_of("data"))); });
  // Every prefix from zero bytes up to one byte short of the packet must read #f, whether the cut
  // falls in the header, the meta or the payload.
  for (size_t n = 0; n < good.size(); n++) {
    put(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)));
    EXPECT_TRUE(read_back().is_false()) << n;
  }
  put(good);
  EXPECT_TRUE(equal(read_back(), bytes_of("data")));
}

TEST_F(BlobFile, LengthsFromTheStreamAreBounded) {
  // A header that announces far more payload than any packet may have is refused at once.
  std::vector<uint8_t> header(20, 0);
  // A payload length of 0xFFFFFFFF; the rest of the header is zero and no payload follows.
  header[0] = header[1] = header[2] = header[3] = 0xFF;
  put(header);
  EXPECT_TRUE(read_back().is_false());
  // An all-zero header describes an empty payload, which is no container.
  put(std::vector<uint8_t>(20, 0));
  EXPECT_TRUE(read_back().is_false());
}

TEST_F(BlobFile, WrongKeyDoesNotGiveTheData) {
  Value data = bytes_of("secret message, secret message, secret message");
  written([&](const Value& out) { EXPECT_TRUE(blob_write(SLOT, out, 0, Value(false), data)); });
  // Rekeying the same slot leaves the CRC over the enciphered payload matching, but deciphering
  // gives other bytes, so the data must not come back.
  rabbit_setkey(SLOT, bytes_of("another key 1234"));
  EXPECT_FALSE(equal(read_back(), data));
}

TEST_F(BlobFile, WriterRefusesWhatReadersCannotTake) {
  Value data = bytes_of("x");
  struct Case {
    const char* what;
    Value type, meta, data;
  } cases[] = {
      {"meta of 65536 bytes", 0, Value::u8vector(std::vector<uint8_t>(65536)), data},
      {"type above 65535", 65536, Value(false), data},
      {"negative type", -1, Value(false), data},
      {"type not an integer", Value("0"), Value(false), data},
      {"meta a string", 0, Value("meta"), data},
      {"data a string", 0, Value(false), Value("data")},
      {"data a list", 0, Value(false), list({1, 2})},
  };
  // Each refused write must leave the file empty: no part of the packet is written.
  for (const auto& c : cases) {
    auto p = written([&](const Value& out) { EXPECT_FALSE(blob_write(SLOT, out, c.type, c.meta, c.data)) << c.what; });
    EXPECT_TRUE(p.empty()) << c.what;
  }
  // A port that has been closed, and a value that is no port, are refused too.
  Value closed = blob::open_file(path_, true);
  blob::close(closed);
  EXPECT_FALSE(blob_write(SLOT, closed, 0, Value(false), data));
  EXPECT_FALSE(blob_write(SLOT, Value("not a port"), 0, Value(false), data));
  // The largest meta data is fine.
  Value meta = Value::u8vector(std::vector<uint8_t>(65535, 0xAB));
  auto p = written([&](const Value& out) { EXPECT_TRUE(blob_write(SLOT, out, 65535, meta, data)); });
  EXPECT_EQ(u16_at(p, 18), 65535u);
  EXPECT_EQ(u16_at(p, 8), 65535u);
  EXPECT_TRUE(equal(read_back(), data));
}

TEST_F(BlobFile, ManyPacketsInOneStream) {
  std::vector<Value> datas;
  // Sizes around 16 and far past 65535 bytes; each vector is filled with a pattern that depends on
  // its length.
  for (int n : {0, 1, 15, 16, 17, 1000, 70000}) {
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (size_t i = 0; i < v.size(); i++) v[i] = static_cast<uint8_t>(i * 7 + n);
    datas.push_back(bytes_of(v));
  }
  written([&](const Value& out) {
    for (const auto& d : datas) EXPECT_TRUE(blob_write(SLOT, out, 0, Value(false), d));
  });
  Value in = blob::open_file(path_, false);
  for (const auto& d : datas) EXPECT_TRUE(equal(blob_read(SLOT, in), d)) << d.bytes().size();
  // After the last packet the stream is at its end and a read gives #f.
  EXPECT_TRUE(blob_read(SLOT, in).is_false());
}

TEST_F(BlobFile, InitCountsSlotsUp) {
  Value key = bytes_of("sixteen byte key");
  // From session 0, a call without a slot takes the session value and advances it; a call with
  // slot n uses n and sets the session to n + 1, so after slot 1 the session is 2.
  blob::session = 0;
  EXPECT_TRUE(equal(blob_init(key), 0));
  EXPECT_TRUE(equal(blob_init(key), 1));
  EXPECT_TRUE(equal(blob_init(key), 2));
  EXPECT_TRUE(equal(blob_init(key, 5), 5));
  EXPECT_TRUE(equal(blob_init(key), 6));
  EXPECT_TRUE(equal(blob_init(key, 1), 1));
  EXPECT_EQ(blob::session, 2);
  // A short key keys nothing and is reported.
  EXPECT_TRUE(blob_init(bytes_of("short"), 4).is_false());
  EXPECT_EQ(blob::session, 2);
  // The slot is keyed: a packet written under slot 5 reads back with the same key in slot 9.
  written([&](const Value& out) { EXPECT_TRUE(blob_write(5, out, 0, Value(false), bytes_of("via five"))); });
  // blob_init(key, 5) put the key into slot 5; giving SLOT the same key lets read_back decipher
  // the packet.
  rabbit_setkey(SLOT, key);
  EXPECT_TRUE(equal(read_back(), bytes_of("via five")));
}

}  // namespace
}  // namespace tavimo
