#include "game/records/crc32.h"

#include <array>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SOE_CRC_FOLDING 1
#endif

namespace soe {
namespace {

// Eight bytes at a time (table k advances a byte k places further); the
// same sum as one byte at a time, several times faster.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n)
    for (size_t k = 1; k < 8; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
  return t;
}
constexpr CrcTables kCrc = MakeCrcTables();

// One step of eight bytes on the inner (inverted) register.
inline uint32_t Step8(uint32_t c, const uint8_t* b) {
  const uint32_t lo = c ^ (b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24);
  return kCrc[7][lo & 0xFF] ^ kCrc[6][(lo >> 8) & 0xFF] ^ kCrc[5][(lo >> 16) & 0xFF] ^
         kCrc[4][lo >> 24] ^ kCrc[3][b[4]] ^ kCrc[2][b[5]] ^ kCrc[1][b[6]] ^ kCrc[0][b[7]];
}

uint32_t Serial(uint32_t crc, const uint8_t* b, size_t size) {
  uint32_t c = crc ^ 0xFFFFFFFFu;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) c = Step8(c, b + i);
  for (; i < size; ++i) c = kCrc[0][(c ^ b[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

#ifdef SOE_CRC_FOLDING
#define SOE_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

inline __m128i Load(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The remainder `x` carried over the next 128 bits and added to them.
SOE_FOLDING_TARGET inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
  return _mm_xor_si128(
      _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// Carry-less multiplication folds 64 bytes at a time into four 128-bit
// remainders, then into one, which a Barrett reduction turns into the
// 32-bit register (Intel's "Fast CRC Computation Using PCLMULQDQ", with
// the constants of the reflected polynomial). Some five times faster than
// the tables over the whole player file the nightly pass sums. `size` is
// 64 or more and a multiple of 16; `c` is the inner (inverted) register.
SOE_FOLDING_TARGET uint32_t Folded(uint32_t c, const uint8_t* b, size_t size) {
  const __m128i k1k2 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
  const __m128i k3k4 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
  const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
  const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  __m128i x1 = _mm_xor_si128(Load(b), _mm_cvtsi32_si128(static_cast<int>(c)));
  __m128i x2 = Load(b + 16), x3 = Load(b + 32), x4 = Load(b + 48);
  size_t at = 64;
  for (; at + 64 <= size; at += 64) {
    x1 = Fold(x1, k1k2, Load(b + at));
    x2 = Fold(x2, k1k2, Load(b + at + 16));
    x3 = Fold(x3, k1k2, Load(b + at + 32));
    x4 = Fold(x4, k1k2, Load(b + at + 48));
  }
  x1 = Fold(Fold(Fold(x1, k3k4, x2), k3k4, x3), k3k4, x4);
  for (; at + 16 <= size; at += 16) x1 = Fold(x1, k3k4, Load(b + at));
  // 128 bits to 64, to 32, then the reduction.
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k3k4, x1, 0x01));
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                     _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5, 0x00));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), poly, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool CanFold() {
  static const bool can = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return can;
}
#endif

}  // namespace

uint32_t Crc32Update(uint32_t crc, std::span<const uint8_t> bytes) {
#ifdef SOE_CRC_FOLDING
  if (bytes.size() >= 64 && CanFold()) {
    const size_t folded = bytes.size() / 16 * 16;
    crc = Folded(crc ^ 0xFFFFFFFFu, bytes.data(), folded) ^ 0xFFFFFFFFu;
    return Serial(crc, bytes.data() + folded, bytes.size() - folded);
  }
#endif
  return Serial(crc, bytes.data(), bytes.size());
}

uint32_t Crc32(std::span<const uint8_t> bytes) { return Crc32Update(0, bytes); }

}  // namespace soe
