#pragma once
// The game: one object holds the caller's record buffer and its record
// number, over the door it plays through (framework/door.h).
//
// Files by job: game_flow.cpp (start-up, MainMenu, BackToMainMenu,
// QuitGame, the win loop), player_file.cpp (PlayerFile: "player.dat"
// held for one step), player_steps.cpp (the caller's steps on it),
// presence.cpp (ONLINE/<number>.lck, held while a player is in the game),
// login.cpp, umn_counter.cpp ("umn.dat"), game_screen.cpp (print and ask
// operations, AnyKeyPause, FormatThousands, yes/no), game_error.cpp
// ("sagas.err"), mail.cpp, statistics.cpp, rankings.cpp; the activities: battle.cpp, arena.cpp,
// fight.cpp (fight engine, game/fight.h), master.cpp, tavern.cpp, shops.cpp.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/door.h"
#include "game/player_file.h"
#include "game/records/player_record.h"
#include "platform/shared_file.h"

namespace soe {

struct FightState;

enum class FightKind { kKnightBattle, kArenaFight };

// What an activity leads to: back to the main menu (through the dead check
// and the mail), or a fresh log-in after a win.
enum class NextStep { kBackToMainMenu, kMainMenu, kLogInAgain };

class Game {
 public:
  // `gameDir` holds player.dat, umn.dat, knights.dat, ANSI/ and MAIL/.
  // `fileClock` is the file system's clock, which the file stamps come
  // from (a test gives one that makes its files old).
  Game(Door& door, std::filesystem::path gameDir, FileClock fileClock = SystemFileClock);

  // The whole program for one caller: start-up, log-in, the main loop.
  // Ends by throwing ProgramExit (through DoorExit or an error handler).
  [[noreturn]] void Run(const std::vector<std::string>& args);

  // Stores the caller's record, no longer online, gives up the presence
  // lock and ends the program through DoorExit.
  [[noreturn]] void QuitGame();

  // --- the error handler ----------------------------------------------------
  [[noreturn]] void GameError(int number);
  // One line for the sysop in sagas.err; the game goes on, also when the
  // log cannot be written.
  void NoteInErrorLog(std::string_view text) const;
  // Tells the caller `message` and ends the visit with nothing written to
  // the game's files (game/login.cpp).
  [[noreturn]] void LeaveWithoutPlaying(std::string_view message);

  // --- player file -------------------------------------------------------------
  // "player.dat" locked for one step (game/player_file.h); the other
  // players' records never pass through the caller's record buffer.
  PlayerFile OpenPlayerFile();
  // The same for a step that only reads: shared with other nodes' look-ups.
  PlayerFile LookUpPlayerFile();
  // The same within the caller's visit: the record buffer says Online.
  PlayerFile OpenPlayerFileForCaller();
  void SaveCurrentPlayer();
  // Reads the caller's own record back from the file, with what other
  // nodes did to it meanwhile; the caller is still online.
  void ReloadCurrentPlayer();
  bool FindPlayer(std::string_view userName);
  bool AliasTaken(std::string_view alias);
  // True when the file holds as many records as the game can number.
  bool PlayerFileFull();
  // Creates the caller's character named `alias` with the next player
  // number (the record buffer then holds it); false, with nothing written,
  // when the file is full.
  bool AppendNewCharacter(std::string_view alias);
  // The log-in of a known caller: stores the record, as the file holds it
  // now, and clears the Online flags that no running node holds
  // (game/player_steps.cpp). False when the record has moved since the
  // lookup; the caller then looks it up again.
  bool StoreLogInAndClearStaleFlags();
  // Holds the presence lock of the current player for the visit
  // (game/presence.cpp); false when another node holds it.
  bool HoldPresence();

  // --- print and ask -------------------------------------------------------------
  // The game says where and how each text goes; nothing is left set for
  // the next print. Colour codes are interpreted unless `style` says not.
  void Print(std::string_view text, At at, Pen pen, Style style = {});
  void PrintLine(std::string_view text, At at, Pen pen, Style style = {});
  void ShowScreen(std::string_view fileName);
  // One key at `at` (a column of 0 waits right after the last text), as
  // typed; a line of up to `maxLength` characters, echoed in `echo`.
  // Neither returns for a call that has ended: the game quits instead, so
  // an answer is always the caller's.
  std::string AskKey(At at);
  std::string AskLine(At at, int maxLength, Pen echo);
  void AnyKeyPause();
  static std::string FormatThousands(std::string_view number);
  // The yes/no pattern: prints `question` at `at`, reads the key right
  // after it; repeats until Y or N, or Enter when there is a
  // `defaultAnswer`, which Enter then gives. Returns true for yes.
  bool AskYesNo(std::string_view question, At at, Pen pen, std::optional<bool> defaultAnswer);
  // A call that ended (the caller gone, a time-out, the time used up, the
  // sysop's F8) is answered with QuitGame.
  void QuitIfCallEnded();

  // Appends one message to player `number`'s mailbox in a single write.
  void AppendMail(int number, const std::array<std::string, 8>& lines);

  // --- the caller's character ---------------------------------------------------------
  // The record buffer: the caller's character as the visit holds it.
  // SaveCurrentPlayer stores it; an activity that changes it is handed it
  // by the member that runs the activity.
  const PlayerRecord& currentPlayer() const { return record; }
  // Where the log-in found or made it in player.dat; 0 before.
  int16_t currentRecordNumber() const { return CurrentRecord; }

  // --- what the game plays through and on ------------------------------------------------
  Door& door;
  const std::filesystem::path gameDir;

  std::filesystem::path PathFor(std::string_view name) const { return gameDir / name; }

 private:
  // --- the steps of Run's loop (game_flow.cpp, login.cpp) --------------------
  NextStep MainMenu();        // shows the menu, saves, runs one activity
  NextStep BackToMainMenu();  // dead check, mail; then the main menu
  NextStep LogIn();           // find or create the caller's character

  // --- what the main menu runs (one file each) -----------------------------------
  void ReadIncomingMail();
  NextStep SendMessage();
  NextStep ShowStatistics();
  NextStep ShowRankings();
  NextStep RunBattle();
  NextStep VisitArena();
  NextStep VisitMaster();
  NextStep VisitTavern();
  NextStep VisitArmorShop();
  NextStep VisitWeaponShop();

  PlayerRecord record;  // the record buffer
  int16_t CurrentRecord = 0;
  // The two ends of a knight battle store the caller's record in one
  // change with the opponent's (game/battle_updates.h).
  friend void DefenderUpdate(Game& game, FightState& fight);
  friend void VictimUpdate(Game& game, FightState& fight);
  PresenceLock presence_;
  int16_t presenceNumber_ = 0;       // whose presence file presence_ holds
  bool notedOversizedFile_ = false;  // sagas.err told of an oversized file
  // Whose reading of mail last ended whole: only that player's own reading
  // leaves a copy, a place or a hold behind, so until the player reads
  // again the mailbox is all there is to look for.
  int16_t mailTidyFor_ = 0;
  // Where the last lookup saw an Online flag set (other than on the
  // caller's record): the log-in clears those no node holds.
  struct OnlineFlag {
    int record = 0;
    int16_t playerNumber = 0;
  };
  std::vector<OnlineFlag> onlineSeen_;
  // What the last menu save found stored, and which version of player.dat
  // held it: while that version stays, the next save has nothing to do.
  struct KnownStored {
    int16_t recordNumber = 0;
    PlayerRecordBytes bytes{};
    FileVersion version;
  };
  std::optional<KnownStored> knownStored_;
  FileClock fileClock_;
  bool StillStored() const;
  void NoteStored(const PlayerFile& file);
  std::vector<int> RecordsOfAbsentPlayers() const;
  PlayerFile PlayerFileHeldFor(PlayerFile::Access access);
};

}  // namespace soe
