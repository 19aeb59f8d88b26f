// A real node reading mail and replying to every message, killed at each
// of its changes of a mail file in turn, before the call and just after
// it. Then the sender reads what came (taking the mailbox a reply may
// have been on its way to), the reader comes back and answers what is
// left, and the sender reads again. Whatever the kill point, each message
// is answered exactly once and nothing is left behind.
#include <fstream>
#include <regex>
#include <set>

#include "tests/stress/node_fixture.h"

namespace soe::stress {
namespace {

namespace fs = std::filesystem;

constexpr int kReader = 0, kSender = 1;
constexpr int kExitKilled = 128 + 9;

std::string Message(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

class MailKilled : public RealNodes {
 protected:
  // The reader's mailbox: two messages of the sender, each with a token
  // that the replies quote.
  void Restore() {
    for (const auto& entry : fs::directory_iterator(game() / kMailDirName)) fs::remove(entry);
    fs::remove_all(game() / "ONLINE");
    WritePlayers(game(), players_);
    const std::string from = MultiNodeRun::AliasOf(kSender);
    std::ofstream(MailboxPath(game(), kReader + 1), std::ios::binary)
        << Message({from, "2", "    ", "    ", "    ", "T9n1 greets you", "   ", "   "})
        << Message({from, "2", "    ", "    ", "    ", "T9n2 greets you", "   ", "   "});
  }

  // One visit of `index`, through the tracer when `killAt` is given.
  // Returns the caller's log; `status` gets the node's exit status.
  CallerLog Visit(int index, bool reply, const std::string& killAt, int& status) {
    NodeSetup setup = Node(index);
    if (!killAt.empty()) {
      setup.soePath = KILL_AT_CALL_PROGRAM;
      ::setenv("SOE_KILL_PROGRAM", SoePath().c_str(), 1);
      ::setenv("SOE_KILL_ONLY", "/MAIL", 1);
      ::setenv("SOE_KILL_AT", killAt.c_str(), 1);
      ::setenv("SOE_KILL_REPORT", (scratch.path() / "counted").c_str(), 1);
    }
    CallerLog log;
    log.alias = MultiNodeRun::AliasOf(index);
    log.node = index + 1;
    log.created = true;
    ScriptedClient client(setup);
    CallerScript script(client, log);
    script.replyToMessages = reply;
    if (script.EnterGame() == CallerScript::Result::kAtMainMenu) script.Quit();
    status = client.WaitForExit();
    return log;
  }

  // The originals that the replies the sender was shown quote.
  static std::multiset<std::string> Answered(const std::vector<CallerLog>& logs) {
    static const std::regex kOriginal("T9n[0-9]+");
    std::multiset<std::string> answered;
    for (const CallerLog& log : logs)
      for (const MessageShown& shown : log.shown) {
        std::smatch m;
        if (std::regex_search(shown.quotes[0], m, kOriginal)) answered.insert(m.str());
      }
    return answered;
  }

  std::vector<PlayerRecord> players_;
};

TEST_F(MailKilled, ReadingWithRepliesKilledAtEachMailChangeAnswersEachMessageOnce) {
  AddCharacters(2);
  players_ = ReadPlayers(game());
  Restore();
  int status = -1;
  Visit(kReader, true, "0", status);
  ASSERT_EQ(status, 0) << Problems(kReader);
  const int calls = std::stoi(ReadFileText(scratch.path() / "counted"));
  if (calls == 0) GTEST_SKIP() << "the tracer cannot run here";
  ASSERT_GT(calls, 10) << "reading and two replies change more mail files than that";

  const std::multiset<std::string> both{"T9n1", "T9n2"};
  // Each kill point takes four real visits: every point with
  // SOE_KILL_ALL set, two in the middle of the replies otherwise.
  const bool all = std::getenv("SOE_KILL_ALL") != nullptr;
  for (int call = 1; call <= calls; ++call) {
    for (const char* when : {"before", "after"}) {
      const bool sampled =
          (call == calls / 3 && when[0] == 'a') || (call == 2 * calls / 3 && when[0] == 'b');
      if (!all && !sampled) continue;
      const std::string where = "killed " + std::string(when) + " mail call " +
                                std::to_string(call) + " of " + std::to_string(calls);
      SCOPED_TRACE(where);
      Restore();
      Visit(kReader, true, std::to_string(call) + " " + when, status);
      EXPECT_TRUE(status == 0 || status == kExitKilled) << "status " << status;
      EXPECT_TRUE(CheckFilesWhole(game()).empty());

      std::vector<CallerLog> senderVisits;
      senderVisits.push_back(Visit(kSender, false, "", status));
      EXPECT_EQ(status, 0);
      const CallerLog again = Visit(kReader, true, "", status);
      EXPECT_EQ(status, 0);
      senderVisits.push_back(Visit(kSender, false, "", status));
      EXPECT_EQ(status, 0);

      EXPECT_EQ(Answered(senderVisits), both);
      EXPECT_TRUE(fs::is_empty(game() / kMailDirName)) << [&] {
        std::string names;
        for (const auto& e : fs::directory_iterator(game() / kMailDirName))
          names += e.path().filename().string() + ": " + ReadFileText(e.path()) + "\n";
        return names;
      }();
      for (const auto& log : {senderVisits[0], again, senderVisits[1]})
        for (const auto& problem : log.problems) ADD_FAILURE() << problem;
    }
  }
  RecordProperty("mail_calls", calls);
}

}  // namespace
}  // namespace soe::stress
