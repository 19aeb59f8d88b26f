// Inputs the key decoder fuzzer found faults with.

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace soe {
namespace {

// A key number of many digits overflowed the int it was summed in; in
// 32-bit arithmetic 4294967309 wraps to 13, which is F3. It is no key,
// and the key after it still decodes.
TEST(KeyDecoderFuzzFinding, KeyNumberTooLongForAnIntIsNoKey) {
  for (const std::string number : {"4294967309", "8888888888444", "9999999999999999"}) {
    KeyDecoder decoder;
    decoder.Feed("\x1b[" + number + "~x");
    EXPECT_EQ(decoder.TakeKey(), 'x') << number;
    EXPECT_EQ(decoder.TakeKey(), 0) << number;
  }
  KeyDecoder decoder;
  decoder.Feed("\x1b[0000000000000013~");
  EXPECT_EQ(decoder.TakeKey(), key::kF3) << "leading zeros keep the number";
}

}  // namespace
}  // namespace soe
