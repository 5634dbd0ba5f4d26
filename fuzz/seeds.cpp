// Writes the seed corpora of the fuzz targets: real frames of every server command and of the
// stand-in server's replies, their serialised values, small WAV files, CSV texts, time texts
// with their formats and framed serial replies. Usage: fuzz_seeds FOLDER (one folder per target
// is made in it).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comms/blowfish.h"
#include "comms/fastlz.h"
#include "comms/rpc_frame.h"
#include "comms/serialize.h"
#include "tools/velquor-standin/key.h"
#include "tools/velquor/sim.h"

using namespace tavimo;
namespace fs = std::filesystem;

namespace {

// Every seed is written under this folder. main sets it from its argument before any put call.
fs::path root;

void put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
  // The target folder is created on first use. A seed with the same name is overwritten.
  fs::create_directories(root / target);
  std::ofstream out(root / target / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void put_text(const std::string& target, const std::string& name, const std::string& text) {
  // The characters are copied byte for byte, without a terminating zero.
  put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The frame of a value as the client and the stand-in server send it (slot 1, development key).
std::vector<uint8_t> frame(const Value& v) {
  // Serialise, wrap in a FastLZ container, then encode under slot 1. This is the reverse of the
  // order in which frame_fuzz takes a frame apart, so slot 1 must be keyed before the first call,
  // as main does.
  Value payload = blowfish_encode(Value(1), fastlz_compress(object_to_u8vector(v)));
  // The 4-byte length prefix holds the payload length, which frame_fuzz requires to equal the
  // input size minus 4.
  std::vector<uint8_t> out = rupi::length_to_data(static_cast<uint32_t>(payload.hlength())).bytes();
  out.insert(out.end(), payload.bytes().begin(), payload.bytes().end());
  return out;
}

// A mono PCM WAV file of the given samples.
std::vector<uint8_t> wav(int bits, uint32_t rate, const std::vector<int>& samples) {
  std::vector<uint8_t> data;
  for (int s : samples) {
    if (bits == 8) {
      // 8-bit PCM samples are unsigned, so -64 is stored as 64.
      data.push_back(static_cast<uint8_t>(s + 128));
    } else {
      // 16-bit samples are little-endian two's complement: -25600 is written as the byte 0x00,
      // then 0x9C.
      data.push_back(static_cast<uint8_t>(s & 255));
      data.push_back(static_cast<uint8_t>((s >> 8) & 255));
    }
  }
  std::vector<uint8_t> out;
  auto u32 = [&](uint32_t x) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(x >> (8 * i)));
  };
  auto u16 = [&](uint16_t x) {
    out.push_back(static_cast<uint8_t>(x & 255));
    out.push_back(static_cast<uint8_t>(x >> 8));
  };
  auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
  // The bytes per sample frame, 1 or 2, since there is one channel.
  uint16_t block = static_cast<uint16_t>(bits / 8);
  tag("RIFF");
  // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of the fmt chunk and 8
  // of the data header, plus the samples.
  u32(static_cast<uint32_t>(36 + data.size()));
  tag("WAVE");
  tag("fmt ");
  // Format chunk: 16 bytes long, PCM (1), one channel, sample rate, bytes per second, block size
  // and bits per sample.
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * block);
  u16(block);
  u16(static_cast<uint16_t>(bits));
  tag("data");
  u32(static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  root = argv[1];
  const auto& k = velquor::kDevelopmentKey;
  // Slot 1 is keyed before any frame is built, because frame() encodes with that slot.
  blowfish_setkey(Value(1), Value::u8vector(std::vector<uint8_t>(k.begin(), k.end())));

  // The same configuration as the simulator in rpc_dispatch_fuzz.
  velquor::SimConfig cfg;
  cfg.seed = 5;
  cfg.start = 1765699200.0;
  velquor::Sim sim(cfg);
  const Value pin("4711");
  // One request per server command, each a list of the command name, the pin and its arguments.
  const std::vector<Value> requests = {
      list({Value("LOGIN"), pin, Value("1765000000"), Value("ward-pc")}),
      list({Value("GETMYROOMS"), pin}),
      list({Value("GETROOMS"), pin}),
      list({Value("GETPHONEBOOK"), pin}),
      list({Value("GETMESSAGES"), pin, Value(1765699000.0)}),
      list({Value("GETOVERVIEW"), pin}),
      list({Value("GETUSERS"), pin}),
      list({Value("GETREMINDERS"), pin}),
      list({Value("GETWAVES"), pin, Value("OR1")}),
      list({Value("GETTRENDS"), pin, Value("OR1")}),
      list({Value("GETVALUE"), pin, Value("OR1"), Value("temp1")}),
      list({Value("SENDMESSAGE"), pin, Value("Berg"), Value("Meet at 10:30")}),
      list({Value("SETMYROOMS"), pin, list({Value("OR1"), Value("OR2")})}),
      list({Value("OFFERROOMS"), pin, Value("Berg")}),
      list({Value("TRANSFERROOMS"), pin, Value("Berg")}),
      list({Value("UPDATEREMINDERS"), pin, list({list({Value("OR1"), Value("Check Room"), Value(2)})})}),
      list({Value("SETPHONEBOOK"), pin, list({list({Value("ICU"), Value("5555")})})}),
      list({Value("LOG"), pin, Value("Screen: Overview")}),
      list({Value("LOGOUT"), pin, Value(1765699200.0), Value(), Value()}),
  };
  int i = 0;
  for (const Value& req : requests) {
    // The command name names the files, e.g. "request-LOGIN".
    std::string name = req.car().utf8();
    std::vector<uint8_t> data = object_to_u8vector(req).bytes();
    put("frame_fuzz", "request-" + name, frame(req));
    put("rpc_dispatch_fuzz", "request-" + name, data);
    put("serialize_fuzz", "request-" + name, data);
    // The one simulator answers the requests in list order, so each reply is produced after every
    // earlier request has been handled.
    Value reply = velquor::velquor_handle(sim, req);
    put("frame_fuzz", "reply-" + name, frame(reply));
    put("serialize_fuzz", "reply-" + name, object_to_u8vector(reply).bytes());
    put("fastlz_fuzz", "reply-" + name, fastlz_compress(object_to_u8vector(reply)).bytes());
    // Counts the commands for the closing message. It ends equal to requests.size().
    i++;
  }

  std::vector<int> tone;
  // A 16-step sawtooth repeated 4 times: n % 16 of 0 gives -64, 15 gives 56.
  for (int n = 0; n < 64; n++) tone.push_back((n % 16) * 8 - 64);
  put("wav_fuzz", "tone-8bit", wav(8, 8000, tone));
  std::vector<int> loud;
  // Scaled by 400 to the range -25600 .. 22400, which still fits 16 bits.
  for (int v : tone) loud.push_back(v * 400);
  put("wav_fuzz", "tone-16bit", wav(16, 22050, loud));

  // Covers a quoted comma, doubled quotes, a quoted line break, trailing empty fields and a CRLF
  // line end.
  put_text("csv_fuzz", "rows", "name,room,phone,\nAmsel,OR1,\"55,12\",\n\"say \"\"hi\"\"\",\"two\nlines\",\r\n");
  put_text("csv_fuzz", "empty-lines", "\n\r\na,b\n,\n");

  // Each text is a format, a line feed and the text, split at the first line feed as timetext_fuzz
  // does. The last seed has extra text after the date.
  put_text("timetext_fuzz", "timestamp", "%Y-%m-%d %T\n2025-12-14 08:00:00");
  put_text("timetext_fuzz", "clock", "%H:%M\n10:30");
  put_text("timetext_fuzz", "day", "%d.%m.%Y\n14.12.2025 extra");

  // Start byte 0x02 and end byte 0x03, then device bytes holding an end byte first, noise, one
  // whole message and a start with no end.
  put("serial_reply_fuzz", "framed", {0x02, 0x03, 'n', 'o', 'i', 's', 'e', 0x02, 'H', 'R', '6', '0', 0x03, 0x02, 'S'});
  // Start '<' and end '>', followed by an empty message and then a one-byte message.
  put("serial_reply_fuzz", "empty-message", {'<', '>', '<', '>', '<', 'x', '>'});
  std::printf("fuzz seeds: %d commands written to %s\n", i, root.c_str());
  return 0;
}
