// The key decoder fed arbitrary terminal bytes. Checked: no crash or
// undefined behaviour; every key is a byte or a known PC key code; the
// same bytes give the same keys whether they come in one read or one byte
// at a time; and after the escape wait nothing is left pending.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/key_decoder.h"

namespace {

std::vector<int> Drain(soe::KeyDecoder& decoder) {
  std::vector<int> keys;
  while (decoder.HasKey()) keys.push_back(decoder.TakeKey());
  return keys;
}

// A plain byte (1-255) or an extended PC key code (scan code << 8).
bool PlausibleKey(int code) { return code > 0 && code <= 0xFFFF; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  soe::KeyDecoder whole;
  whole.Feed(bytes);
  const bool wasPending = whole.Pending();
  std::vector<int> keys = Drain(whole);

  soe::KeyDecoder byByte;
  std::vector<int> keysByByte;
  for (size_t i = 0; i < bytes.size(); ++i) {
    byByte.Feed(bytes.substr(i, 1));
    for (int key : Drain(byByte)) keysByByte.push_back(key);
  }
  soe::fuzz::Require(keys == keysByByte, "keys do not depend on how the bytes are split");
  soe::fuzz::Require(byByte.Pending() == wasPending, "the pending state does not depend on splits");

  whole.Expire();
  soe::fuzz::Require(!whole.Pending(), "nothing is pending after the escape wait");
  for (int key : Drain(whole)) keys.push_back(key);
  for (int key : keys) soe::fuzz::Require(PlausibleKey(key), "every key is a key code");

  // The escape wait running out between any two reads: never a crash.
  soe::KeyDecoder expiring;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    expiring.Feed(bytes.substr(i, 3));
    expiring.Expire();
    soe::fuzz::Require(!expiring.Pending(), "nothing is pending after the escape wait");
    for (int key : Drain(expiring))
      soe::fuzz::Require(PlausibleKey(key), "every key is a key code");
  }
  return 0;
}
