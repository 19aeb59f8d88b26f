// Every public header compiles on its own and together.
#include <gtest/gtest.h>

#include "dropfiles/drop_file.h"
#include "framework/door_session.h"
#include "game/game.h"
#include "game/records/mailbox.h"
#include "game/records/player_record.h"
#include "platform/checked_math.h"
#include "platform/program_exit.h"
#include "platform/run_time_error.h"
#include "platform/signals.h"
#include "tests/support/session_harness.h"

namespace soe {
namespace {

TEST(PlayerRecord, RoundTripsThroughItsByteLayout) {
  PlayerRecord r = PlayerRecord::NewCharacter("JOHN SMITH", "Sir Bob", 7);
  r.Gold = -2;
  const PlayerRecordBytes bytes = r.Encode();
  EXPECT_EQ(bytes.size(), 129u);
  EXPECT_EQ(bytes[48], 7);
  // In a four-byte little-endian field starting at 64, -2 is FE FF FF FF, so the two ends show
  // byte order and sign.
  EXPECT_EQ(bytes[64], 0xFE);
  EXPECT_EQ(bytes[67], 0xFF);
  EXPECT_EQ(bytes[126], 'Y');
  // The name field is 18 bytes wide: 7 characters and 11 spaces of padding, which Decode strips
  // again.
  EXPECT_EQ(std::string(bytes.begin() + 30, bytes.begin() + 48), "Sir Bob           ");
  const PlayerRecord back = PlayerRecord::Decode(bytes);
  // Comparing encodings covers every stored byte.
  EXPECT_EQ(back.Encode(), bytes);
  EXPECT_EQ(back.Alias, "Sir Bob");
}

}  // namespace
}  // namespace soe
