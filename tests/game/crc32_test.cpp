#include "game/records/crc32.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace soe {
namespace {

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(Crc32, GivesTheCommonCheckValues) {
  EXPECT_EQ(Crc32({}), 0u);
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32(Bytes("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
}

// Eight bytes at a time and the tail byte by byte: a sum continued from
// any split point is the sum of the whole.
TEST(Crc32, ContinuedFromAnySplitIsTheWholeSum) {
  std::vector<uint8_t> bytes(75);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  const std::span<const uint8_t> all(bytes);
  const uint32_t whole = Crc32(all);
  for (size_t cut = 0; cut <= bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_EQ(Crc32Update(Crc32(all.first(cut)), all.subspan(cut)), whole);
  }
}

}  // namespace
}  // namespace soe
