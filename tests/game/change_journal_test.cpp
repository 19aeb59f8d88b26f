// The redo journal on its own: a commit changes records and mailboxes
// together and leaves the journal empty; a journal that a killed commit
// left is replayed once, an incomplete or foreign one is dropped. The
// journal killed at each of its system calls is tested on the real binary
// (tests/stress).
#include "game/records/change_journal.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/records/mailbox.h"
#include "platform/run_time_error.h"
#include "platform/shared_file.h"
#include "tests/support/session_harness.h"
#include "tests/support/test_clock.h"

namespace soe::test {
namespace {

namespace fs = std::filesystem;

PlayerRecordBytes RecordOf(int number, int32_t gold) {
  PlayerRecord p =
      PlayerRecord::NewCharacter("User " + std::to_string(number),
                                 "Knight" + std::to_string(number), static_cast<int16_t>(number));
  p.Gold = gold;
  return p.Encode();
}

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

class ChangeJournal : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir / "MAIL");
    std::vector<uint8_t> players;
    for (int n = 1; n <= 3; ++n) {
      const auto r = RecordOf(n, 1000);
      players.insert(players.end(), r.begin(), r.end());
    }
    dir.WriteBytes("player.dat", players);
  }
  SharedFile OpenPlayers() {
    return SharedFile::Open(dir / "player.dat", SharedFile::Mode::kReadWrite,
                            SharedFile::Lock::kExclusive, SharedFile::Create::kYes, {}, clock);
  }
  std::vector<uint8_t> RecordBytes(int n) const {
    const std::string all = dir.Read("player.dat");
    return Bytes(std::string_view(all).substr((n - 1) * kPlayerRecordSize, kPlayerRecordSize));
  }
  // Two records and a note: a knight battle's change.
  ChangeSet Battle() const {
    ChangeSet c;
    c.WriteRecord(1, RecordOf(1, 1300));
    c.WriteRecord(2, RecordOf(2, 700));
    c.AppendToMailbox(MailboxPath({}, 2), "note\r\n");
    return c;
  }
  ScratchDir dir;
  TestClock clock;
};

TEST_F(ChangeJournal, CommitChangesRecordsAndMailboxTogetherAndEmptiesTheJournal) {
  dir.Write("MAIL/m2.dat", "old\r\n");
  SharedFile players = OpenPlayers();
  CommitChanges(players, dir.path(), Battle(), {}, clock);
  players.Close();
  EXPECT_EQ(PlayerRecord::Decode(RecordBytes(1)).Gold, 1300);
  EXPECT_EQ(PlayerRecord::Decode(RecordBytes(2)).Gold, 700);
  EXPECT_EQ(PlayerRecord::Decode(RecordBytes(3)).Gold, 1000);
  EXPECT_EQ(dir.Read("MAIL/m2.dat"), "old\r\nnote\r\n");
  EXPECT_EQ(dir.Read("player.jnl"), "");
}

TEST_F(ChangeJournal, AJournalLeftWholeIsReplayedOnceByTheNextLock) {
  dir.WriteBytes("player.jnl", EncodeJournal(Battle()));
  SharedFile players = OpenPlayers();
  EXPECT_TRUE(RecoverChanges(players, dir.path(), {}, clock));
  EXPECT_FALSE(RecoverChanges(players, dir.path(), {}, clock));
  players.Close();
  EXPECT_EQ(PlayerRecord::Decode(RecordBytes(1)).Gold, 1300);
  EXPECT_EQ(PlayerRecord::Decode(RecordBytes(2)).Gold, 700);
  EXPECT_EQ(dir.Read("MAIL/m2.dat"), "note\r\n");
  EXPECT_EQ(dir.Read("player.jnl"), "");
}

// Cut short anywhere, or altered, the journal is no change at all; one
// that names a file outside the game's own is never carried out.
TEST_F(ChangeJournal, AnIncompleteOrForeignJournalIsDroppedAndChangesNothing) {
  const std::vector<uint8_t> whole = EncodeJournal(Battle());
  ChangeSet outside;
  outside.ReplaceFile("../escaped", "x");
  ChangeSet hidden;
  hidden.RemoveFile("MAIL/../player.dat");
  std::vector<std::vector<uint8_t>> bad = {EncodeJournal(outside), EncodeJournal(hidden)};
  for (size_t cut : {size_t{1}, size_t{8}, size_t{20}, whole.size() / 2, whole.size() - 1})
    bad.emplace_back(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut));
  bad.push_back(whole);
  bad.back()[whole.size() / 2] ^= 0x20;
  const std::string before = dir.Read("player.dat");
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    dir.WriteBytes("player.jnl", bad[i]);
    SharedFile players = OpenPlayers();
    EXPECT_FALSE(RecoverChanges(players, dir.path(), {}, clock));
    players.Close();
    EXPECT_EQ(dir.Read("player.dat"), before);
    EXPECT_FALSE(dir.Exists("MAIL/m2.dat"));
    EXPECT_FALSE(fs::exists(dir.path().parent_path() / "escaped"));
    EXPECT_EQ(dir.Read("player.jnl"), "");
  }
}

// A journal or a new player file planted as a hard link to another file
// (say, one of the door's user outside the game) is never written or
// emptied through: the link is taken away and the file made anew, and
// the other file keeps its bytes.
TEST_F(ChangeJournal, AFileOfTheJournalLinkedElsewhereIsMadeAnewNotWrittenThrough) {
  const std::string precious = "the sysop's own file\n";
  auto plant = [&](const char* name) {
    fs::remove(dir / "elsewhere");
    dir.Write("elsewhere", precious);
    fs::remove(dir / name);
    fs::create_hard_link(dir / "elsewhere", dir / name);
  };
  auto untouched = [&](const char* name) {
    EXPECT_EQ(dir.Read("elsewhere"), precious) << name;
    EXPECT_EQ(fs::hard_link_count(dir / "elsewhere"), 1u) << name;
  };

  plant("player.jnl");  // found by a recovery: read, then its name removed
  SharedFile players = OpenPlayers();
  EXPECT_FALSE(RecoverChanges(players, dir.path(), {}, clock));
  untouched("player.jnl");
  EXPECT_FALSE(dir.Exists("player.jnl"));

  plant("player.jnl");  // met by a commit
  CommitChanges(players, dir.path(), Battle(), {}, clock);
  untouched("player.jnl");
  EXPECT_EQ(dir.Read("player.jnl"), "");
  EXPECT_EQ(PlayerRecord::Decode(RecordBytes(1)).Gold, 1300);

  plant("player.new");  // met by a commit of a whole player file
  ChangeSet whole;
  const std::vector<uint8_t> next = RecordBytes(2);
  whole.ReplacePlayerFile(next);
  CommitChanges(players, dir.path(), whole, {}, clock);
  players.Close();
  untouched("player.new");
  EXPECT_EQ(dir.Read("player.new"), std::string(next.begin(), next.end()));
  EXPECT_EQ(dir.Read("player.dat"), std::string(next.begin(), next.end()));
}

// A whole new player file, as the nightly pass or the editor makes one:
// large enough to span several pages.
std::vector<uint8_t> PlayersWithGold(int count, int32_t gold) {
  std::vector<uint8_t> players;
  for (int n = 1; n <= count; ++n) {
    const auto r = RecordOf(n, gold);
    players.insert(players.end(), r.begin(), r.end());
  }
  return players;
}

void PutUint(std::vector<uint8_t>& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The journal a commit leaves for a whole new player file and a retired
// player's mailbox: it names "player.new" by length and checksum. Written
// out byte by byte, as the format is on the disk.
std::vector<uint8_t> JournalNamingCopy(const std::vector<uint8_t>& players) {
  const std::string_view magic = "SOEJNL1\n", mailbox = "MAIL/m3.dat";
  std::vector<uint8_t> j(magic.begin(), magic.end());
  PutUint(j, 2, 4);
  PutUint(j, 6, 1);
  PutUint(j, players.size(), 8);
  PutUint(j, ChecksumOf(players), 4);
  PutUint(j, 5, 1);
  PutUint(j, mailbox.size(), 2);
  j.insert(j.end(), mailbox.begin(), mailbox.end());
  PutUint(j, ChecksumOf(j), 4);
  return j;
}

class WholePlayerFile : public ChangeJournal {
 protected:
  void SetUp() override {
    ChangeJournal::SetUp();
    dir.Write("MAIL/m3.dat", "old\r\n");
    before = dir.Read("player.dat");
  }
  const std::vector<uint8_t> next = PlayersWithGold(40, 2000);
  std::string before;
};

// The copy is written over the last one, which was longer.
TEST_F(WholePlayerFile, CommitsThroughItsCopyBesideTheJournal) {
  dir.WriteBytes("player.new", PlayersWithGold(50, 10));
  ChangeSet c;
  EXPECT_EQ(c.ReplacePlayerFile(next), ChecksumOf(next));
  c.RemoveFile("MAIL/m3.dat");
  SharedFile players = OpenPlayers();
  CommitChanges(players, dir.path(), c, {}, clock);
  players.Close();
  EXPECT_EQ(dir.Read("player.dat"), std::string(next.begin(), next.end()));
  EXPECT_EQ(dir.Read("player.new"), std::string(next.begin(), next.end()));
  EXPECT_FALSE(dir.Exists("MAIL/m3.dat"));
  EXPECT_EQ(dir.Read("player.jnl"), "");
}

// A recovery killed after it wrote the player file is done again: the
// copy is still there, and the file comes out the same.
TEST_F(WholePlayerFile, AJournalNamingTheCopyIsReplayedAndReplayedAgainAlike) {
  dir.WriteBytes("player.new", next);
  for (int replay = 1; replay <= 2; ++replay) {
    SCOPED_TRACE(replay);
    dir.WriteBytes("player.jnl", JournalNamingCopy(next));
    SharedFile players = OpenPlayers();
    EXPECT_TRUE(RecoverChanges(players, dir.path(), {}, clock));
    players.Close();
    EXPECT_EQ(dir.Read("player.dat"), std::string(next.begin(), next.end()));
    EXPECT_FALSE(dir.Exists("MAIL/m3.dat"));
    EXPECT_EQ(dir.Read("player.jnl"), "");
  }
}

// A journal left by the version that kept the whole file inside it.
TEST_F(WholePlayerFile, AJournalHoldingTheWholeFileItselfIsStillReplayed) {
  ChangeSet c;
  c.ReplacePlayerFile(next);
  c.RemoveFile("MAIL/m3.dat");
  dir.WriteBytes("player.jnl", EncodeJournal(c));
  SharedFile players = OpenPlayers();
  EXPECT_TRUE(RecoverChanges(players, dir.path(), {}, clock));
  players.Close();
  EXPECT_EQ(dir.Read("player.dat"), std::string(next.begin(), next.end()));
  EXPECT_FALSE(dir.Exists("MAIL/m3.dat"));
}

TEST_F(WholePlayerFile, AJournalCutShortIsDroppedWhole) {
  const std::vector<uint8_t> whole = JournalNamingCopy(next);
  dir.WriteBytes("player.new", next);
  for (size_t cut : {size_t{13}, size_t{21}, size_t{25}, whole.size() - 4, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    dir.WriteBytes("player.jnl", {whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)});
    SharedFile players = OpenPlayers();
    EXPECT_FALSE(RecoverChanges(players, dir.path(), {}, clock));
    players.Close();
    EXPECT_EQ(dir.Read("player.dat"), before);
    EXPECT_TRUE(dir.Exists("MAIL/m3.dat"));
    EXPECT_EQ(dir.Read("player.jnl"), "");
  }
}

// The copy was synced before the journal named it: one that is gone or
// differs was changed behind the game's back. Nothing of the change is
// carried out, the journal stays for the sysop, and the error names the
// copy.
TEST_F(WholePlayerFile, ACopyThatIsNotTheOneNamedIsADiskErrorThatChangesNothing) {
  std::vector<uint8_t> altered = next;
  altered[next.size() / 2] ^= 0x01;
  const std::vector<std::pair<const char*, std::optional<std::vector<uint8_t>>>> copies = {
      {"missing", std::nullopt},
      {"cut short", std::vector<uint8_t>(next.begin(), next.end() - kPlayerRecordSize)},
      {"one bit changed", altered}};
  const std::vector<uint8_t> journal = JournalNamingCopy(next);
  for (const auto& [what, copy] : copies) {
    SCOPED_TRACE(what);
    fs::remove(dir / "player.new");
    if (copy) dir.WriteBytes("player.new", *copy);
    dir.WriteBytes("player.jnl", journal);
    SharedFile players = OpenPlayers();
    try {
      RecoverChanges(players, dir.path(), {}, clock);
      ADD_FAILURE() << "recovered";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.number(), 57);
      EXPECT_NE(std::string(e.what()).find("player.new"), std::string::npos) << e.what();
    }
    players.Close();
    EXPECT_EQ(dir.Read("player.dat"), before);
    EXPECT_TRUE(dir.Exists("MAIL/m3.dat"));
    EXPECT_EQ(dir.Read("player.jnl"), std::string(journal.begin(), journal.end()));
  }
}

TEST(RecordStraddlesPage, EveryThirtySecondRecordOrSoLiesAcrossTwoPages) {
  int straddling = 0;
  // 4096 records fill 129 pages exactly; each inner page edge cuts one.
  for (int n = 1; n <= 4096; ++n) straddling += RecordStraddlesPage(n) ? 1 : 0;
  EXPECT_EQ(straddling, 128);
  EXPECT_FALSE(RecordStraddlesPage(1));
  EXPECT_TRUE(RecordStraddlesPage(32));  // bytes 3999 to 4127
  EXPECT_FALSE(RecordStraddlesPage(33));
}

}  // namespace
}  // namespace soe::test
