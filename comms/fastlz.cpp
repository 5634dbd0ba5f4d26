#include "comms/fastlz.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/log.h"

namespace tavimo {

namespace fastlz {

// The stream is a sequence of instructions, each starting with a control byte c:
//   c < 32        a run of c + 1 literal bytes, which follow;
//   c >> 5 in 1..6  a match of (c >> 5) + 2 bytes;
//   c >> 5 == 7     a longer match: level 1 adds one length byte (9..264 bytes), level 2 adds
//                   length bytes while they are 255 (9 bytes and up, no limit).
// A match then takes one more byte: the distance back from the output position is
// ((c & 31) << 8) + that byte + 1. At level 2 the pair (31, 255) is an escape: two further bytes,
// most significant first, give a far distance of their value + 8192.
// The top three bits of the first byte (always a literal run) carry the level minus one.

namespace {

constexpr size_t MAX_LITERAL_RUN = 32;
constexpr size_t L1_MAX_MATCH = 264;
constexpr size_t L1_MAX_DISTANCE = 8192;
constexpr size_t L2_NEAR_DISTANCE = 8191;  // nearest distance that needs the far form
constexpr size_t L2_MAX_DISTANCE = 65535 + 8192;
constexpr int MAX_HASH_LOG = 13;

inline uint32_t load32(const uint8_t* p) {
  uint32_t x;
  std::memcpy(&x, p, 4);
  return x;
}
inline uint64_t load64(const uint8_t* p) {
  uint64_t x;
  std::memcpy(&x, p, 8);
  return x;
}
inline uint32_t hash4(uint32_t seq, int shift) { return (seq * 2654435761u) >> shift; }

// Where the run of equal bytes at a and b ends in b, looking no further than b_end.
inline const uint8_t* match_stop(const uint8_t* a, const uint8_t* b, const uint8_t* b_end) {
  while (b + 8 <= b_end) {
    uint64_t x = load64(a) ^ load64(b);
    if (x) return b + (__builtin_ctzll(x) >> 3);
    a += 8;
    b += 8;
  }
  while (b < b_end && *a == *b) {
    a++;
    b++;
  }
  return b;
}

inline uint8_t* literals(const uint8_t* p, size_t n, uint8_t* op) {
  while (n > 0) {
    size_t run = n < MAX_LITERAL_RUN ? n : MAX_LITERAL_RUN;
    *op++ = static_cast<uint8_t>(run - 1);
    std::memcpy(op, p, run);
    op += run;
    p += run;
    n -= run;
  }
  return op;
}

// One level-1 instruction for a match of 3..264 bytes at distance 1..8192.
inline uint8_t* match1(size_t len, size_t distance, uint8_t* op) {
  size_t code = len - 2, d = distance - 1;
  if (code < 7) {
    *op++ = static_cast<uint8_t>((code << 5) | (d >> 8));
  } else {
    *op++ = static_cast<uint8_t>((7 << 5) | (d >> 8));
    *op++ = static_cast<uint8_t>(code - 7);
  }
  *op++ = static_cast<uint8_t>(d & 255);
  return op;
}

// One level-2 instruction for a match of 3 bytes or more (5 or more when far).
inline uint8_t* match2(size_t len, size_t distance, uint8_t* op) {
  size_t code = len - 2, d = distance - 1;
  bool far = d >= L2_NEAR_DISTANCE;
  uint8_t high = far ? 31 : static_cast<uint8_t>(d >> 8);
  if (code < 7) {
    *op++ = static_cast<uint8_t>((code << 5) | high);
  } else {
    *op++ = static_cast<uint8_t>((7 << 5) | high);
    for (code -= 7; code >= 255; code -= 255) *op++ = 255;
    *op++ = static_cast<uint8_t>(code);
  }
  if (far) {
    d -= L2_NEAR_DISTANCE;
    *op++ = 255;
    *op++ = static_cast<uint8_t>(d >> 8);
    *op++ = static_cast<uint8_t>(d & 255);
  } else {
    *op++ = static_cast<uint8_t>(d & 255);
  }
  return op;
}

template <int LEVEL>
size_t compress_level(const uint8_t* in, size_t n, uint8_t* out) {
  uint8_t* op = out;
  const uint8_t* end = in + n;
  const uint8_t* anchor = in;
  if (n >= 16) {
    constexpr size_t max_distance = LEVEL == 1 ? L1_MAX_DISTANCE : L2_MAX_DISTANCE;
    // The hash table grows with the input up to 8192 entries, so that small inputs (the usual
    // RPC frame) do not pay for clearing a large one.
    int hash_log = 8;
    while (hash_log < MAX_HASH_LOG && (size_t{1} << hash_log) < n) hash_log++;
    const int shift = 32 - hash_log;
    uint32_t table[size_t{1} << MAX_HASH_LOG];
    std::memset(table, 0, sizeof(uint32_t) << hash_log);
    // The stream ends as other FastLZ writers end theirs, which some decoders rely on: no match
    // starts in the last 12 bytes or reaches the last 4, so a run of literals closes every stream.
    // This also keeps every 4-byte load inside the input.
    const uint8_t* ip_limit = end - 12;
    const uint8_t* match_end = end - 4;
    const uint8_t* ip = in + 1;
    table[hash4(load32(in), shift)] = 0;
    // Matches are searched by their first four bytes. Where none turn up, the search steps further
    // each 32 positions, as incompressible data gains nothing from a close look.
    uint32_t misses = 0;
    while (ip < ip_limit) {
      uint32_t seq = load32(ip);
      uint32_t h = hash4(seq, shift);
      const uint8_t* ref = in + table[h];
      table[h] = static_cast<uint32_t>(ip - in);
      size_t distance = static_cast<size_t>(ip - ref);
      if (distance == 0 || distance > max_distance || load32(ref) != seq) {
        ip += 1 + (misses++ >> 5);
        continue;
      }
      size_t len = static_cast<size_t>(match_stop(ref + 4, ip + 4, match_end) - ip);
      if (LEVEL == 2 && distance > L2_NEAR_DISTANCE && len < 5) {
        ip++;
        continue;  // a far match costs four bytes: shorter ones do not pay
      }
      misses = 0;
      op = literals(anchor, static_cast<size_t>(ip - anchor), op);
      if (LEVEL == 1) {
        size_t left = len;
        while (left > L1_MAX_MATCH) {
          size_t chunk = left - L1_MAX_MATCH >= 3 ? L1_MAX_MATCH : left - 3;
          op = match1(chunk, distance, op);
          left -= chunk;
        }
        op = match1(left, distance, op);
      } else {
        op = match2(len, distance, op);
      }
      ip += len;
      anchor = ip;
      // Index the positions just before the next search point, where the next match often starts.
      if (ip < ip_limit) {
        table[hash4(load32(ip - 2), shift)] = static_cast<uint32_t>(ip - 2 - in);
        table[hash4(load32(ip - 1), shift)] = static_cast<uint32_t>(ip - 1 - in);
      }
    }
  }
  op = literals(anchor, static_cast<size_t>(end - anchor), op);
  if (op != out) out[0] |= static_cast<uint8_t>((LEVEL - 1) << 5);
  return static_cast<size_t>(op - out);
}

template <int LEVEL>
size_t decompress_level(const uint8_t* in, size_t n, uint8_t* out, size_t cap) {
  size_t ip = 0, op = 0;
  uint32_t ctrl = in[ip++] & 31;
  for (;;) {
    if (ctrl >= 32) {
      size_t len = (ctrl >> 5) - 1;
      size_t ofs = static_cast<size_t>(ctrl & 31) << 8;
      if (len == 6) {
        if (LEVEL == 1) {
          if (ip >= n) return 0;
          len += in[ip++];
        } else {
          uint8_t code;
          do {
            if (ip >= n) return 0;
            code = in[ip++];
            len += code;
          } while (code == 255);
        }
      }
      if (ip >= n) return 0;
      uint8_t code = in[ip++];
      size_t distance = ofs + code + 1;
      if (LEVEL == 2 && code == 255 && ofs == (size_t{31} << 8)) {
        if (n - ip < 2) return 0;
        distance = ((static_cast<size_t>(in[ip]) << 8) | in[ip + 1]) + L2_NEAR_DISTANCE + 1;
        ip += 2;
      }
      len += 3;
      if (distance > op || len > cap - op) return 0;
      uint8_t* dst = out + op;
      const uint8_t* src = dst - distance;
      if (distance >= 8 && cap - op >= len + 8) {
        // Whole 8-byte words; the last one may run past the match but stays inside the buffer
        // and is overwritten by what follows.
        for (size_t k = 0; k < len; k += 8) std::memcpy(dst + k, src + k, 8);
      } else {
        for (size_t k = 0; k < len; k++) dst[k] = src[k];
      }
      op += len;
    } else {
      size_t run = ctrl + 1;
      if (run > n - ip || run > cap - op) return 0;
      std::memcpy(out + op, in + ip, run);
      ip += run;
      op += run;
    }
    if (ip >= n) break;
    ctrl = in[ip++];
  }
  return op;
}

}  // namespace

size_t compress(int level, std::span<const uint8_t> in, uint8_t* out) {
  if (in.empty()) return 0;
  return level == 2 ? compress_level<2>(in.data(), in.size(), out) : compress_level<1>(in.data(), in.size(), out);
}

size_t compress(std::span<const uint8_t> in, uint8_t* out) { return compress(in.size() < 65536 ? 1 : 2, in, out); }

size_t decompress(std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.empty()) return 0;
  switch (in[0] >> 5) {
    case 0:
      return decompress_level<1>(in.data(), in.size(), out.data(), out.size());
    case 1:
      return decompress_level<2>(in.data(), in.size(), out.data(), out.size());
    default:
      return 0;
  }
}

}  // namespace fastlz

Value fastlz_compress(const Value& data) {
  if (!data.is_u8vector()) return false;
  const auto& in = data.bytes();
  size_t n = in.size();
  std::vector<uint8_t> out;
  if (n <= 15) {
    out.reserve(n + 1);
    out.push_back(0x00);
    out.insert(out.end(), in.begin(), in.end());
  } else {
    out.resize(1 + fastlz::max_compressed_size(n));
    out[0] = 0x01;
    size_t k = fastlz::compress(in, out.data() + 1);
    out.resize(1 + k);
  }
  return Value::u8vector(std::move(out));
}

Value fastlz_decompress(const Value& container, size_t max_output) {
  if (!container.is_u8vector()) return false;
  const auto& in = container.bytes();
  size_t n = in.size();
  if (n == 0) return false;
  if (in[0] == 0x00) {
    if (n - 1 > max_output) return false;
    return Value::u8vector(in.data() + 1, n - 1);
  }
  std::span<const uint8_t> stream(in.data() + 1, n - 1);
  for (size_t factor : {10, 100, 1000, 10000}) {
    size_t cap = n <= max_output / factor ? n * factor : max_output;
    if (cap == 0) break;
    std::unique_ptr<uint8_t[]> buf(new uint8_t[cap]);
    size_t k = fastlz::decompress(stream, std::span<uint8_t>(buf.get(), cap));
    if (k > 0) return Value::u8vector(buf.get(), k);
    if (cap == max_output) break;
  }
  return false;
}

Value fastlz_decompress(const Value& container) {
  if (container.is_u8vector() && !container.bytes().empty() && container.bytes()[0] == 0x00)
    return Value::u8vector(container.bytes().data() + 1, container.bytes().size() - 1);
  Value out = fastlz_decompress(container, FASTLZ_MAX_OUTPUT);
  if (out.is_false() && container.is_u8vector() && !container.bytes().empty())
    log_error("fastlz: decompression failed");
  return out;
}

}  // namespace tavimo
