#include "game/records/crc32.h"

#include <libdeflate.h>

namespace soe {

// libdeflate picks the fastest form the processor offers (carry-less
// multiplication where there is one); the sum is zlib's.
uint32_t Crc32Update(uint32_t crc, std::span<const uint8_t> bytes) {
  return libdeflate_crc32(crc, bytes.data(), bytes.size());
}

uint32_t Crc32(std::span<const uint8_t> bytes) { return Crc32Update(0, bytes); }

}  // namespace soe
