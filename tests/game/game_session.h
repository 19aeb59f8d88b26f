#pragma once
// A whole game session for one caller on a scratch game directory: a node
// configuration and DOOR.SYS for the caller, placeholder screens, MAIL/,
// and helpers to read and write player.dat and to see what the caller saw.

#include <memory>
#include <string>
#include <vector>

#include "game/game.h"
#include "game/records/player_record.h"
#include "tests/support/session_harness.h"

namespace soe::test {

// The day the test clock starts on.
inline constexpr const char* kToday = "03-14-2026";

class GameSession {
 public:
  // `fileClock` is the clock the game reads file stamps against.
  explicit GameSession(std::string userName = "John Smith", std::string bbsName = "Eld Test BBS",
                       FileClock fileClock = SystemFileClock);
  // Movable, so a helper can set a session up and hand it back; the
  // harness and the game stay where they are.
  GameSession(GameSession&& other) noexcept;
  GameSession& operator=(GameSession&&) = delete;

  // The caller answers the terminal probe first, then types `steps` one
  // after another, each when the door waits; then hangs up.
  GameSession& Type(const std::vector<std::string>& steps);
  // Runs the program; the exit status.
  int Play();

  void WritePlayers(const std::vector<PlayerRecord>& players) const;
  std::vector<PlayerRecord> Players() const;
  std::string Read(std::string_view name) const { return harness.dir.Read(name); }

  // Everything the caller was sent, with the escape sequences left out.
  std::string SeenText() const;
  // How often the caller was sent a screen file (by its placeholder).
  int TimesShown(std::string_view screen) const;
  // The caller's screen just before the screen was cleared for the n-th
  // (from 1) showing of screen file `screen`; the final screen for n = 0.
  LocalScreen ScreenBefore(std::string_view screen, int n) const;

 private:
  // Declared first: the references below point into them.
  std::unique_ptr<SessionHarness> ownedHarness_ = std::make_unique<SessionHarness>();
  std::unique_ptr<Game> ownedGame_;

 public:
  SessionHarness& harness = *ownedHarness_;
  Game& game = *ownedGame_;
};

// A character with the values of a new one and today's date.
PlayerRecord Character(std::string userName, std::string alias, int16_t number,
                       int32_t experience = 1000);

// The placeholder text of a screen file: "[main.ans]".
std::string Placeholder(std::string_view screen);

// The text at (row, col) of `screen`, `length` characters.
std::string TextAt(const LocalScreen& screen, int row, int col, size_t length);

}  // namespace soe::test
