#pragma once
// The CRC-32 of the journal and of the nightly pass's mark (the common
// polynomial 0xEDB88320, as zip and PNG use it).

#include <cstdint>
#include <span>

namespace soe {

uint32_t Crc32(std::span<const uint8_t> bytes);

// Continues `crc`, the sum of some bytes, over `bytes` that follow them
// (0 to begin with).
uint32_t Crc32Update(uint32_t crc, std::span<const uint8_t> bytes);

}  // namespace soe
