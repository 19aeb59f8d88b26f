// The ranking list and the statistics screen, as whole sessions.

#include "game/rankings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include "tests/game/game_session.h"
#include "tests/support/test_clock.h"

namespace soe::test {
namespace {

// Text read off the screen comes back as wide as was asked for, so the blanks after a shorter name
// are cut before it is compared.
std::string Trimmed(std::string text) { return TrimTrailingBlanks(text); }

TEST(Rankings, OrderIsExperienceDescendingLaterRecordFirstOnTies) {
  GameSession s("Ann");
  // Same experience as Ann but a later record, 3 against 1, so C must stand on row 11 and A below
  // it on row 12.
  PlayerRecord killed = Character("Cy", "C", 3, 5000);
  killed.Dead = 'Y';
  killed.Health = 0;
  // DELETED has the most experience, 9,000, so B on row 10 shows that it is left out. The
  // lower-case name is still listed, on row 13, but Nobody with 0 experience is not: row 14 stays
  // blank.
  s.WritePlayers({Character("Ann", "A", 1, 5000), Character("Bo", "B", 2, 8000), killed,
                  Character("Old", "DELETED", 4, 9000), Character("Low", "deleted", 5, 100),
                  Character("Zero", "Nobody", 6, 0)});
  s.harness.dir.Write("umn.dat", " 7 \r\n");
  s.Type({"l", " ", "q"});
  EXPECT_EQ(s.Play(), 0);

  const LocalScreen list = s.ScreenBefore("main.ans", 2);
  EXPECT_EQ(TextAt(list, 10, 5, 18), "B                 ");
  EXPECT_EQ(TextAt(list, 10, 28, 11), "      8,000");
  EXPECT_EQ(TextAt(list, 10, 49, 1), "1");
  EXPECT_EQ(Trimmed(TextAt(list, 10, 61, 5)), "Alive");
  EXPECT_EQ(TextAt(list, 11, 5, 1), "C");
  EXPECT_EQ(Trimmed(TextAt(list, 11, 61, 5)), "Dead");
  EXPECT_EQ(list.At(11, 61).attr.fg, 12);
  EXPECT_EQ(TextAt(list, 12, 5, 1), "A");
  EXPECT_EQ(TextAt(list, 12, 71, 2), "ON");  // the caller is in the game
  EXPECT_EQ(list.At(12, 71).attr.fg, 12);
  EXPECT_EQ(TextAt(list, 11, 71, 2), "  ");
  EXPECT_EQ(TextAt(list, 13, 5, 7), "deleted");  // only "DELETED" exactly is retired
  EXPECT_EQ(Trimmed(list.RowText(14)), "");
  EXPECT_FALSE(s.harness.dir.Exists("temp1.dat"));
}

TEST(Rankings, TheEleventhCharacterStartsANewScreen) {
  GameSession s("P1");
  std::vector<PlayerRecord> players;
  // Experience falls by 100 a record, from 9,900 to 8,900, so the ranking follows the record order
  // and Player11 alone is left over after the ten lines of a screen.
  for (int i = 1; i <= 11; ++i)
    players.push_back(Character("P" + std::to_string(i), "Player" + std::to_string(i),
                                static_cast<int16_t>(i), 10000 - i * 100));
  s.WritePlayers(players);
  s.harness.dir.Write("umn.dat", " 12 \r\n");
  // Both list screens end in a pause, so two blanks come before the q.
  s.Type({"L", " ", " ", "q"});
  EXPECT_EQ(s.Play(), 0);

  EXPECT_EQ(s.TimesShown("ranks.ans"), 2);
  const LocalScreen first = s.ScreenBefore("ranks.ans", 2);
  EXPECT_EQ(Trimmed(TextAt(first, 10, 5, 18)), "Player1");
  EXPECT_EQ(Trimmed(TextAt(first, 19, 5, 18)), "Player10");
  const LocalScreen second = s.ScreenBefore("main.ans", 2);
  EXPECT_EQ(Trimmed(TextAt(second, 10, 5, 18)), "Player11");
  // Row 11 held Player2 on the first screen; blank here, it shows that nothing of that screen
  // stayed behind.
  EXPECT_EQ(Trimmed(second.RowText(11)), "");
}

// The list, and the caller's record read back after it, are read under a
// shared lock: another node's look-up going on does not hold them up.
TEST(Rankings, AreReadBesideAnotherNodesLookUp) {
  GameSession s("Ann");
  s.WritePlayers({Character("Ann", "A", 1, 5000), Character("Bo", "B", 2, 8000)});
  s.harness.dir.Write("umn.dat", " 3 \r\n");
  // Declared outside the queued steps, because one of them opens the file and a later one closes
  // it.
  std::optional<SharedFile> otherNode;
  TestClock otherClock;
  // The form of an ANSI terminal's cursor position report, here for row 1, column 1.
  s.harness.caller.Type("\x1b[1;1R");
  s.harness.caller.Do([&] {
    otherNode = SharedFile::Open(s.harness.dir / kPlayerFileName, SharedFile::Mode::kReadOnly,
                                 SharedFile::Lock::kShared, SharedFile::Create::kNo, ShareRetry{},
                                 otherClock);
  });
  // The lock is released between the l and the blank that answers the pause, so the list has to be
  // read while the other node still holds it.
  s.harness.caller.Type("l").Do([&] { otherNode.reset(); }).Type(" ").Type("q");
  EXPECT_EQ(s.Play(), 0);
  EXPECT_EQ(TextAt(s.ScreenBefore("main.ans", 2), 10, 5, 1), "B");
  EXPECT_EQ(s.SeenText().find("ERROR"), std::string::npos);
}

// The radix sort against the order a repeated search for the highest
// experience gives, over many ties and the whole range of experience.
TEST(Rankings, SortGivesTheRepeatedMaximumOrder) {
  // A fixed seed gives the same entries on every run, so a failure can be repeated.
  std::mt19937 draw(7);
  // Both ends of the range and both sides of zero test the sign; 255, 256, 65536 and 1 << 24 lie
  // where one byte of the number gives way to the next.
  const int32_t values[] = {INT32_MAX, INT32_MIN, -1, 0, 1, 255, 256, 65536, 1 << 24};
  std::vector<RankingEntry> entries;
  for (size_t i = 0; i < 3000; ++i) {
    RankingEntry e;
    e.position = i;
    // A third of the entries share these nine values and the other 2,000 share the 50 multiples of
    // 1,000 from 0 to 49,000, so ties are certain.
    e.experience =
        i % 3 == 0 ? values[draw() % std::size(values)] : static_cast<int32_t>(draw() % 50) * 1000;
    entries.push_back(e);
  }
  std::vector<RankingEntry> expected = entries;
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    // Positions are all different, so no two entries compare equal and just one order is right: of
    // a tie at positions 3 and 7, 7 comes first.
    return a.experience != b.experience ? a.experience > b.experience : a.position > b.position;
  });
  SortRanking(entries);
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(entries[i].position, expected[i].position) << i;
}

TEST(Statistics, ValuesStandAtTheirPlaces) {
  GameSession s("Ann");
  PlayerRecord ann = Character("Ann", "Lady Ann", 1, 1234567);
  ann.Gold = 45000;
  ann.Armor = "Grade 3 Steel Armor";
  ann.Weapon = "Grade 2 Steel Sword";
  ann.Health = 64;
  ann.KnightBattles = 1;
  ann.ArenaFights = 17;
  s.WritePlayers({ann});
  s.harness.dir.Write("umn.dat", " 2 \r\n");
  s.Type({"y", " ", "q"});
  EXPECT_EQ(s.Play(), 0);

  const LocalScreen stats = s.ScreenBefore("main.ans", 2);
  // The places are those of kStatsOverlays in screen_overlays.h; a field moved on the screen has
  // to move there and here too.
  EXPECT_EQ(TextAt(stats, 5, 41, 8), "Lady Ann");
  EXPECT_EQ(TextAt(stats, 10, 18, 9), "1,234,567");
  EXPECT_EQ(TextAt(stats, 10, 47, 19), "Grade 3 Steel Armor");
  EXPECT_EQ(TextAt(stats, 12, 12, 6), "45,000");
  EXPECT_EQ(TextAt(stats, 12, 56, 1), "1");
  EXPECT_EQ(TextAt(stats, 14, 14, 3), "64%");
  EXPECT_EQ(TextAt(stats, 14, 55, 2), "17");
  EXPECT_EQ(TextAt(stats, 16, 14, 19), "Grade 2 Steel Sword");
  EXPECT_EQ(stats.At(5, 41).attr.fg, 11);
}

}  // namespace
}  // namespace soe::test
