// Mail benchmark: what a caller waits for at the mail of a 20,000-message
// mailbox, as whole game sessions on a scripted caller. Each message costs
// the step that remembers it was read; the time before the first message
// covers taking the mailbox into the reading copy. The baselines are the
// same steps over a mailbox of 200 messages: a flooded mailbox should cost
// no more per message than a small one.

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/report_line.h"
#include "tests/game/game_session.h"

namespace {

using soe::test::Character;
using soe::test::GameSession;

constexpr int kFloodMessages = 20000;
constexpr int kSmallMessages = 200;
constexpr int kAnswered = 150;
constexpr int kRuns = 7;

std::string Mailbox(int messages) {
  const std::string one =
      "Ann\r\n1\r\n    \r\n    \r\n    \r\nGreetings, Cara!\r\nMeet me at the tavern.\r\n   \r\n";
  std::string text;
  text.reserve(one.size() * static_cast<size_t>(messages));
  for (int i = 0; i < messages; ++i) text += one;
  return text;
}

// One whole visit: Cara logs in to `mailbox`, declines `answered` messages
// and hangs up at the next one. Seconds from the start of the program to
// its end.
double Visit(const std::string& mailbox, int answered) {
  GameSession s{"Cara"};
  s.WritePlayers({Character("Ann", "Ann", 1), Character("Cara", "Cara", 3)});
  s.harness.dir.Write("umn.dat", " 4 \r\n");
  s.harness.dir.Write("MAIL/m3.dat", mailbox);
  s.Type(std::vector<std::string>(static_cast<size_t>(answered), "n"));
  const auto start = std::chrono::steady_clock::now();
  if (s.Play() != 0) {
    std::fprintf(stderr, "the visit did not end well\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double FastestVisit(const std::string& mailbox, int answered) {
  double best = 1e9;
  for (int i = 0; i < kRuns; ++i) best = std::min(best, Visit(mailbox, answered));
  return best;
}

// Seconds per message: the visit that declines `answered` messages less
// the one that hangs up at the first.
double PerMessage(const std::string& mailbox, int answered, double toFirst) {
  return (FastestVisit(mailbox, answered) - toFirst) / answered;
}

void Figure(const char* id, const char* what, double seconds, const char* baselineName,
            double baseline, double goalRatio) {
  char baselineText[96];
  std::snprintf(baselineText, sizeof baselineText, "%s: %.3f ms", baselineName, baseline * 1e3);
  char goal[32];
  std::snprintf(goal, sizeof goal, "%.0fx or less", goalRatio);
  const double ratio = seconds / baseline;
  soe::bench::PrintFigure(
      {id, what, seconds * 1e3, "ms", baselineText, ratio, goal, ratio <= goalRatio});
}

}  // namespace

int main() {
  const std::string flood = Mailbox(kFloodMessages);
  const std::string small = Mailbox(kSmallMessages);
  const double floodFirst = FastestVisit(flood, 0);
  const double smallFirst = FastestVisit(small, 0);
  // Enough messages to see the step above the noise, few enough that a
  // cost that grows with the mailbox (a rewrite of the rest of the reading
  // copy per message) still ends soon.
  const double floodEach = PerMessage(flood, kAnswered, floodFirst);
  const double smallEach = PerMessage(small, kAnswered, smallFirst);

  std::printf("mailbox of %d messages (%zu bytes), of %d (%zu bytes)\n", kFloodMessages,
              flood.size(), kSmallMessages, small.size());
  std::printf("%-44s %9.3f ms\n", "visit to the first message, flooded", floodFirst * 1e3);
  std::printf("%-44s %9.3f ms\n", "visit to the first message, small", smallFirst * 1e3);
  std::printf("%-44s %9.3f ms\n", "each message read, flooded", floodEach * 1e3);
  std::printf("%-44s %9.3f ms\n", "each message read, small", smallEach * 1e3);
  Figure("mail_read_one_message", "One message read from a 20,000-message mailbox", floodEach,
         "one of a 200-message mailbox", smallEach, 2);
  Figure("mail_first_message", "First message of a 20,000-message mailbox", floodFirst,
         "first of a 200-message mailbox", smallFirst, 2);
  return 0;
}
