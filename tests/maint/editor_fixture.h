#pragma once
// Named players for the player editor's tests: the pattern records of the
// maintenance tests with an alias and a user name put in, and the byte
// changes an edit is expected to make, from the record layout itself.

#include "tests/maint/maint_fixture.h"

namespace soe::test {

// More field offsets of the record layout.
inline constexpr size_t kExperienceAt = 60, kGoldAt = 64, kLevelAt = 68, kBattlesAt = 117,
                        kFightsAt = 119, kDrinkAt = 121, kDiceAt = 122, kHiLoAt = 123;

inline PlayerRecordBytes Named(int number, std::string_view alias, std::string_view user,
                               char online = 'N') {
  PlayerRecordBytes r = Player(number, 3, online);
  PutText(r, kUserNameAt, 30, user);
  PutText(r, kAliasAt, 18, alias);
  return r;
}

inline void PutInt32(PlayerRecordBytes& r, size_t at, int64_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) r[at + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

// Three players: Sir Lancelot (3), Lady Ann (7), Bob (9).
inline std::vector<PlayerRecordBytes> ThreePlayers(char bobOnline = 'N') {
  return {Named(3, "Sir Lancelot", "JOHN SMITH"), Named(7, "Lady Ann", "ANN JONES"),
          Named(9, "Bob", "BOB", bobOnline)};
}

}  // namespace soe::test
