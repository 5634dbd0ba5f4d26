/*
 * Runs each codec, and the blob transport, on random data and back, one round per generated
 * vector. All rounds draw from one process-wide generator that is seeded once, take a length below
 * MAX_LENGTH, and compare the result with the input through same_bytes. A round that differs ends
 * its test with false at once. Each test body is wrapped by `test` as a procedure and handed to
 * unit_test, which decides when it runs.
 */
#include "comms/selftest.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "comms/blob.h"
#include "comms/blowfish.h"
#include "comms/fastlz.h"
#include "comms/rabbit.h"
#include "core/selftest.h"

namespace tavimo {

namespace {

// Lengths are drawn from 0 to MAX_LENGTH - 1, so a round can be an empty vector.
constexpr int ROUNDS = 1000;
constexpr int MAX_LENGTH = 100000;

// Seeded from random_device on first use, so each process run draws different data.
std::mt19937_64& rng() {
  static std::mt19937_64 r{std::random_device{}()};
  return r;
}

// A number from 0 to bound - 1.
int below(int bound) { return static_cast<int>(rng()() % static_cast<uint64_t>(bound)); }

// Eight bytes from each draw of the generator.
Value random_bytes(size_t n) {
  // With n = 13, the loop fills bytes 0 to 7 from one draw and stops at i = 8. The tail then
  // copies 5 bytes of a second draw. With n = 0 the generator is not drawn at all.
  std::vector<uint8_t> v(n);
  auto& r = rng();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x = r();
    std::memcpy(v.data() + i, &x, 8);
  }
  if (i < n) {
    uint64_t x = r();
    std::memcpy(v.data() + i, &x, n - i);
  }
  return Value::u8vector(std::move(v));
}

// Anything that is not a byte vector on either side counts as a mismatch, so a decoder that
// returns some other value fails the round.
bool same_bytes(const Value& a, const Value& b) { return a.is_u8vector() && b.is_u8vector() && a.bytes() == b.bytes(); }

// Wraps fn as a procedure whose result is fn's boolean, turned into a Value.
Value test(std::function<bool()> fn) {
  return Value::procedure("self-test", 0, 0, [fn = std::move(fn)](std::span<const Value>) { return Value(fn()); });
}

bool fastlz_rounds(const std::function<Value(size_t)>& make) {
  for (int i = 0; i < ROUNDS; i++) {
    Value data = make(static_cast<size_t>(below(MAX_LENGTH)));
    if (!same_bytes(fastlz_decompress(fastlz_compress(data)), data)) return false;
  }
  return true;
}

// Each round sets a fresh key of 4 to 55 bytes (4 + 0..51) before encoding, so key lengths vary as
// well as data.
bool blowfish_rounds() {
  for (int i = 0; i < ROUNDS; i++) {
    blowfish_setkey(SELFTEST_BLOWFISH_SLOT, random_bytes(4 + static_cast<size_t>(below(52))));
    Value data = random_bytes(static_cast<size_t>(below(MAX_LENGTH)));
    Value plain = blowfish_decode(SELFTEST_BLOWFISH_SLOT, blowfish_encode(SELFTEST_BLOWFISH_SLOT, data));
    if (!same_bytes(plain, data)) return false;
  }
  return true;
}

// Keys here are 24 to 33 bytes long.
bool rabbit_rounds() {
  for (int i = 0; i < ROUNDS; i++) {
    rabbit_setkey(SELFTEST_RABBIT_SLOT, random_bytes(24 + static_cast<size_t>(below(10))));
    Value data = random_bytes(static_cast<size_t>(below(MAX_LENGTH)));
    // Encoding works in place: compare with a copy.
    Value copy = Value::u8vector(data.bytes());
    Value plain = rabbit_decode(SELFTEST_RABBIT_SLOT, rabbit_encode(SELFTEST_RABBIT_SLOT, data));
    if (!same_bytes(plain, copy)) return false;
  }
  return true;
}

// A directory of its own, removed with everything in it when this goes out of scope.
struct ScratchDir {
  std::filesystem::path path;
  // mkdtemp replaces the X's in tmpl's own buffer, so path takes the name of the directory
  // actually made.
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavimo-selftest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) raise("self test: cannot make a scratch directory");
    path = tmpl;
  }
  ~ScratchDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

bool blob_rounds(const std::function<Value(size_t)>& make) {
  // Restores blob::session on every exit, including a raise from blob_init or the file calls.
  struct KeepSession {
    int64_t saved = blob::session;
    ~KeepSession() { blob::session = saved; }
  } keep;
  ScratchDir dir;
  const std::string file = (dir.path / "ged").string();
  for (int i = 0; i < ROUNDS; i++) {
    blob_init(random_bytes(16), SELFTEST_RABBIT_SLOT);
    Value meta = random_bytes(96);
    Value data = make(static_cast<size_t>(below(MAX_LENGTH)));
    // Every round writes the same file anew and then reads it back.
    Value out = blob::open_file(file, true);
    bool written = blob_write(SELFTEST_RABBIT_SLOT, out, BLOBTYPE_ANY, meta, data);
    // Flushed and closed before `written` is checked, so a failed write still leaves no open
    // handle.
    blob::flush(out);
    blob::close(out);
    if (!written) return false;
    Value in = blob::open_file(file, false);
    Value back = blob_read(SELFTEST_RABBIT_SLOT, in);
    blob::close(in);
    if (!same_bytes(back, data)) return false;
  }
  return true;
}

Value constant_bytes(size_t n, uint8_t value) { return Value::u8vector(std::vector<uint8_t>(n, value)); }

}  // namespace

// Each component gets random input, which compresses worst, or constant input, which compresses
// best.
void register_comms_selftests() {
  unit_test("fastlz", "1000 random vectors (min compression)", test([] { return fastlz_rounds(random_bytes); }));
  unit_test("fastlz", "1000 empty vectors (max compression)",
            test([] { return fastlz_rounds([](size_t n) { return constant_bytes(n, 7); }); }));
  unit_test("blowfish", "1000 random vectors", test(blowfish_rounds));
  unit_test("rabbit", "1000 random vectors", test(rabbit_rounds));
  unit_test("blob", "1000 random vectors", test([] { return blob_rounds(random_bytes); }));
  unit_test("blob", "1000 empty vectors",
            test([] { return blob_rounds([](size_t n) { return constant_bytes(n, 0); }); }));
}

}  // namespace tavimo
