#pragma once
// Fixed-layout records field by field: little-endian two's-complement
// integers and blank-padded text at byte offsets, never a struct written
// whole. A read past the end of the record gives 0 (or fewer characters)
// and a write past it is dropped, so a short record from outside neither
// reads nor writes beyond its bytes.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace soe::le {

// `width` bytes (at most 4) from `offset`, the first the lowest.
inline uint32_t Unsigned(std::span<const uint8_t> bytes, size_t offset, size_t width) {
  uint32_t value = 0;
  // A field wholly inside the record, the usual case, is one load on a
  // little-endian machine.
  if constexpr (std::endian::native == std::endian::little) {
    if (width <= sizeof value && offset <= bytes.size() && width <= bytes.size() - offset) {
      std::memcpy(&value, bytes.data() + offset, width);
      return value;
    }
  }
  for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
    value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

inline void PutUnsigned(std::span<uint8_t> bytes, size_t offset, size_t width, uint32_t value) {
  for (size_t i = 0; i < width && offset + i < bytes.size(); ++i)
    bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint8_t Byte(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<uint8_t>(Unsigned(bytes, offset, 1));
}
inline int16_t Int16(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<int16_t>(Unsigned(bytes, offset, 2));
}
inline int32_t Int32(std::span<const uint8_t> bytes, size_t offset) {
  return static_cast<int32_t>(Unsigned(bytes, offset, 4));
}

inline void PutByte(std::span<uint8_t> bytes, size_t offset, uint8_t value) {
  PutUnsigned(bytes, offset, 1, value);
}
inline void PutInt16(std::span<uint8_t> bytes, size_t offset, int16_t value) {
  PutUnsigned(bytes, offset, 2, static_cast<uint16_t>(value));
}
inline void PutInt32(std::span<uint8_t> bytes, size_t offset, int32_t value) {
  PutUnsigned(bytes, offset, 4, static_cast<uint32_t>(value));
}

// `length` bytes as characters, padding included; missing bytes are left
// out.
inline std::string_view Text(std::span<const uint8_t> bytes, size_t offset, size_t length) {
  if (offset >= bytes.size()) return {};
  const size_t count = length < bytes.size() - offset ? length : bytes.size() - offset;
  return {reinterpret_cast<const char*>(bytes.data()) + offset, count};
}

// Filled from the left, padded with blanks, cut when longer.
inline void PutText(std::span<uint8_t> bytes, size_t offset, size_t length, std::string_view text) {
  for (size_t i = 0; i < length; ++i)
    PutByte(bytes, offset + i, i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '});
}

}  // namespace soe::le
