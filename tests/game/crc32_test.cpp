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

// One bit at a time, straight from the polynomial.
uint32_t BitByBit(std::span<const uint8_t> bytes) {
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// Every length around the block sizes of the fast paths (16 and 64 bytes),
// from every alignment, and a full player file's worth.
TEST(Crc32, EveryLengthAndAlignmentSumsAsBitByBit) {
  std::vector<uint8_t> bytes(32767 * 129 + 7);
  uint32_t x = 12345;
  for (auto& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  const std::span<const uint8_t> all(bytes);
  for (size_t start = 0; start < 8; ++start)
    for (size_t size = 0; size <= 300; ++size)
      ASSERT_EQ(Crc32(all.subspan(start, size)), BitByBit(all.subspan(start, size)))
          << start << " " << size;
  for (size_t size : {size_t{4096}, size_t{65536 + 13}, bytes.size() - 3})
    EXPECT_EQ(Crc32(all.subspan(3, size)), BitByBit(all.subspan(3, size))) << size;
}

}  // namespace
}  // namespace soe
