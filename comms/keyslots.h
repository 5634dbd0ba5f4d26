// The 16 key slots of a cipher: each holds the cipher's keyed state behind its own lock, so that a
// key expansion and a pass over a message never see each other half done.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/value.h"

namespace tavimo {

template <class State>
class KeySlots {
 public:
  struct Slot {
    std::mutex m;
    State state{};
  };

  explicit KeySlots(const char* cipher) : cipher_(cipher) {}

  // The slot of a slot number: its low four bits pick one of the 16.
  Slot& operator[](const Value& slot) {
    if (!slot.is_fixnum() || slot.as_fixnum() < INT32_MIN || slot.as_fixnum() > INT32_MAX)
      raise(std::string("bad argument type passed to procedure ") + cipher_ + ": slot: " + write(slot));
    return slots_[static_cast<uint64_t>(slot.as_fixnum()) & 15];
  }

 private:
  const char* cipher_;
  Slot slots_[16];
};

}  // namespace tavimo
