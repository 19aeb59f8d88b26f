#pragma once
// Where the game prints and asks on top of each screen of assets/ANSI.
// A screen must leave every overlay cell blank (a space, whatever its
// background), with room for the longest text the game puts there, and
// must carry the labels the game's fields stand beside.
//
// tools/make_screens.py reads this table to keep the art off the overlays;
// tools/render_screen.cpp marks them; tests/game/screens_test.cpp checks.
// Keep one region per line in the form {row, col, width, "what"}.

#include <span>
#include <string_view>

namespace soe::screens {

struct OverlayRegion {
  int row;
  int col;
  int width;
  std::string_view what;  // what the game prints or asks there
};

// Text the screen itself must carry at a place, because a game field
// stands right after it or under it.
struct ScreenLabel {
  int row;
  int col;
  std::string_view text;
};

// Every screen that pauses gets "(Any Key to Continue)" centred on row 23,
// and the pause then clears the whole row: row 23 is an overlay there.

inline constexpr OverlayRegion kOpenOverlays[] = {
    {22, 39, 40, "the BBS name, centred in 40 columns, white on blue"},
};

inline constexpr OverlayRegion kWelcomeOverlays[] = {
    {13, 45, 20, "the new character's name (18 typed, 20 wiped on a retry)"},
    {15, 5, 50, "the name confirmation or the name-in-use message"},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};
inline constexpr ScreenLabel kWelcomeLabels[] = {
    {13, 13, "What name shall the bards sing? "},
};

inline constexpr OverlayRegion kInstructOverlays[] = {
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};

inline constexpr OverlayRegion kDeadOverlays[] = {
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};

inline constexpr OverlayRegion kMainOverlays[] = {
    {18, 48, 1, "the menu key is read here (no echo)"},
};
inline constexpr ScreenLabel kMainLabels[] = {
    {18, 22, "What is thy will, knight? "},
    {8, 6, "(L)"},
    {9, 6, "(B)"},
    {10, 6, "(Y)"},
    {11, 6, "(I)"},
    {12, 6, "(T)"},
    {8, 42, "(V)"},
    {9, 42, "(A)"},
    {10, 42, "(W)"},
    {11, 42, "(S)"},
    {12, 42, "(Q)"},
};

// Rows 8 to 17 are the fight engine's, for the knight battle and the arena
// alike; its widest line is the health line of row 12.
inline constexpr OverlayRegion kBattleOverlays[] = {
    {5, 52, 26, "the name searched for (18), then the rest of the battle line"},
    {8, 5, 60, "who hits whom, or the surprise attack"},
    {10, 5, 60, "who hits whom (second line of the round)"},
    {12, 5, 70, "both healths; at the end who was killed and the gain"},
    {14, 5, 60, "the (A)ttack choice; the loot or the killer"},
    {15, 5, 60, "the (F)orefit choice; what was lost"},
    {17, 5, 60, "the fight choice, key read at column 26; \"tomorrow\""},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};
// The prompt is overwritten by the battle line, which always covers it.
inline constexpr ScreenLabel kBattleLabels[] = {
    {5, 25, "Name the knight to battle: "},
};

inline constexpr OverlayRegion kArenaOverlays[] = {
    {5, 24, 40, "\"Your opponent is\" and the knight's name"},
    {7, 24, 40, "\"Do battle with\" question"},
    {8, 5, 60, "who hits whom, or the surprise attack"},
    {10, 5, 60, "who hits whom (second line of the round)"},
    {12, 5, 60, "both healths; at the end who was killed and the gain"},
    {14, 5, 60, "the (A)ttack choice; the loot or the killer"},
    {15, 5, 60, "the (F)orefit choice; what was lost"},
    {17, 5, 60, "the fight choice, key read at column 26; \"tomorrow\""},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};

inline constexpr OverlayRegion kMasterOverlays[] = {
    {5, 36, 21, "the player's name followed by \"...\""},
    {12, 5, 64, "healing question (key at column 68), or the level texts"},
    {13, 5, 60, "level texts when not wounded"},
    {14, 5, 60, "points healed, or the level result"},
    {16, 5, 60, "experience still needed, or the advancement question"},
    {17, 5, 60, "second line of the experience text"},
    {18, 5, 60, "the level result"},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};
inline constexpr ScreenLabel kMasterLabels[] = {
    {5, 5, "The old master looks up. Hail, "},
};

inline constexpr OverlayRegion kWinOverlays[] = {
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};

inline constexpr OverlayRegion kTavernOverlays[] = {
    {8, 47, 1, "the tavern key is read here (no echo)"},
    {10, 5, 70, "first card or die, the drink, \"already played\""},
    {11, 5, 70, "wiped each round"},
    {12, 5, 70, "higher or lower question (key at column 49), the drink's effect"},
    {13, 5, 70, "wiped each round"},
    {14, 5, 70, "the next card or die"},
    {15, 5, 70, "wiped each round"},
    {16, 5, 70, "won or lost"},
    {17, 5, 70, "wiped each round"},
    {18, 5, 70, "wiped each round"},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};
inline constexpr ScreenLabel kTavernLabels[] = {
    {8, 19, "What will it be, traveller? "},
    {6, 6, "(H)"},
    {6, 44, "(D)"},
    {7, 6, "(O)"},
    {7, 44, "(L)"},
};

inline constexpr OverlayRegion kArmorOverlays[] = {
    {5, 39, 20, "the armour worn now"},
    {6, 38, 14, "the player's gold"},
    {15, 5, 62, "the grade question and its 2-character answer, or \"top\""},
    {16, 5, 50, "the cost, or \"not enough gold\""},
    {18, 5, 19, "\"Purchase it?\", key read after it"},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};
inline constexpr ScreenLabel kArmorLabels[] = {
    {5, 18, "Armour you wear now: "},
    {6, 18, "Gold in your purse: "},
};

inline constexpr OverlayRegion kWeaponsOverlays[] = {
    {5, 40, 20, "the weapon carried now"},
    {6, 38, 14, "the player's gold"},
    {15, 5, 62, "the grade question and its 2-character answer, or \"top\""},
    {16, 5, 50, "the cost, or \"not enough gold\""},
    {18, 5, 19, "\"Purchase it?\", key read after it"},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};
inline constexpr ScreenLabel kWeaponsLabels[] = {
    {5, 18, "Weapon you carry now: "},
    {6, 18, "Gold in your purse: "},
};

inline constexpr OverlayRegion kMessageOverlays[] = {
    {5, 23, 45, "sender, or the recipient question and its name (column 47)"},
    {8, 5, 70, "quoted line 1, or \"Enter up to 3 lines\""},
    {9, 5, 70, "quoted line 2"},
    {10, 5, 70, "quoted line 3, or typed line 1"},
    {11, 5, 70, "typed line 2 (new message)"},
    {12, 5, 70, "message line 1, typed line 3 or reply line 1"},
    {13, 5, 70, "message line 2 or reply line 2"},
    {14, 5, 70, "message line 3, reply line 3, or \"Send this Message?\""},
    {15, 5, 70, "wiped before a reply"},
    {16, 5, 70, "reply and send questions, \"Message sent!\""},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};

inline constexpr OverlayRegion kStatsOverlays[] = {
    {5, 41, 18, "the character's name"},
    {10, 18, 13, "experience"},
    {10, 47, 20, "armour"},
    {12, 12, 13, "gold"},
    {12, 56, 6, "knight battles left"},
    {14, 14, 6, "health and %"},
    {14, 55, 6, "arena fights left"},
    {16, 14, 20, "weapon"},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};
inline constexpr ScreenLabel kStatsLabels[] = {
    {5, 29, "The saga of "},    {10, 6, "Experience: "},      {10, 39, "Armour: "},
    {12, 6, "Gold: "},          {12, 40, "Knight Battles: "}, {14, 6, "Health: "},
    {14, 41, "Arena Fights: "}, {16, 6, "Weapon: "},
};

// Each ranking line: name (18) at 5, experience (11) at 28, level at 49,
// Alive/Dead at 61, ON at 71.
inline constexpr OverlayRegion kRanksOverlays[] = {
    {10, 5, 68, "ranking line 1"},
    {11, 5, 68, "ranking line 2"},
    {12, 5, 68, "ranking line 3"},
    {13, 5, 68, "ranking line 4"},
    {14, 5, 68, "ranking line 5"},
    {15, 5, 68, "ranking line 6"},
    {16, 5, 68, "ranking line 7"},
    {17, 5, 68, "ranking line 8"},
    {18, 5, 68, "ranking line 9"},
    {19, 5, 68, "ranking line 10"},
    {23, 1, 80, "the any-key pause; the whole row is cleared after it"},
};
inline constexpr ScreenLabel kRanksLabels[] = {
    {8, 5, "Knight"}, {8, 29, "Experience"}, {8, 47, "Level"}, {8, 60, "Status"}, {8, 69, "Online"},
};

struct ScreenLayout {
  std::string_view file;
  std::span<const OverlayRegion> overlays;
  std::span<const ScreenLabel> labels;
};

inline constexpr ScreenLayout kScreenLayouts[] = {
    {"open.ans", kOpenOverlays, {}},
    {"welcome.ans", kWelcomeOverlays, kWelcomeLabels},
    {"instruct.ans", kInstructOverlays, {}},
    {"dead.ans", kDeadOverlays, {}},
    {"main.ans", kMainOverlays, kMainLabels},
    {"battle.ans", kBattleOverlays, kBattleLabels},
    {"arena.ans", kArenaOverlays, {}},
    {"master.ans", kMasterOverlays, kMasterLabels},
    {"win.ans", kWinOverlays, {}},
    {"tavern.ans", kTavernOverlays, kTavernLabels},
    {"armor.ans", kArmorOverlays, kArmorLabels},
    {"weapons.ans", kWeaponsOverlays, kWeaponsLabels},
    {"message.ans", kMessageOverlays, {}},
    {"stats.ans", kStatsOverlays, kStatsLabels},
    {"ranks.ans", kRanksOverlays, kRanksLabels},
};

}  // namespace soe::screens
