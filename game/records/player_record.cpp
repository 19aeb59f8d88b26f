/*
 * Turns a character into its fixed 129-byte stored form and back, and supplies the starting values
 * of a new one. Encode and Decode walk the same table of offsets, so a field that moves has to
 * change in the table, in both methods where its type changes, and in any matching offset of
 * PlayerRecordView, which reads stored bytes without decoding. Text is trimmed on the way in and
 * padded again on the way out, so code working on a decoded record does not meet the padding.
 */
#include "game/records/player_record.h"

#include <algorithm>

namespace soe {
namespace {

constexpr char kNewCharacterDate[] = "01-01-1980";

// The record's layout: each field's first byte; text widths beside them.
constexpr size_t kUserName = 0, kUserNameWidth = PlayerRecordView::kUserNameWidth;
// Taken from the view so that scans reading a record in place and the full decode agree on where
// the field sits.
constexpr size_t kAlias = PlayerRecordView::kAliasOffset,
                 kAliasWidth = PlayerRecordView::kAliasWidth;
constexpr size_t kPlayerNumber = PlayerRecordView::kPlayerNumberOffset;
constexpr size_t kLastPlayed = 50, kLastPlayedWidth = 10;
constexpr size_t kExperience = PlayerRecordView::kExperienceOffset;
constexpr size_t kGold = 64;
constexpr size_t kLevel = PlayerRecordView::kLevelOffset;
constexpr size_t kDead = PlayerRecordView::kDeadOffset;
// PlayerRecordView has its own constant for this offset, so the two numbers must move together.
constexpr size_t kHealth = 71;
constexpr size_t kWeapon = 73, kWeaponWidth = 20;
constexpr size_t kWeaponGrade = 93;
constexpr size_t kArmor = 95, kArmorWidth = 20;
constexpr size_t kArmorGrade = 115;
constexpr size_t kKnightBattles = 117;
constexpr size_t kArenaFights = 119;
constexpr size_t kHadDrink = 121;
constexpr size_t kPlayedDice = 122;
constexpr size_t kPlayedHiLo = 123;
constexpr size_t kGearBonus = 124;
constexpr size_t kOnline = PlayerRecordView::kOnlineOffset;
constexpr size_t kDaysAbsent = 127;
// The last field is two bytes wide, and 127 + 2 = 129 ties the table's end to the record size. A
// gap or overlap between earlier fields would not show here.
static_assert(kDaysAbsent + 2 == kPlayerRecordSize);

using le::Int16;
using le::Int32;
using le::PutInt16;
using le::PutInt32;
using le::PutText;

std::string GetText(std::span<const uint8_t> in, size_t offset, size_t width) {
  return TrimTrailingBlanks(le::Text(in, offset, width));
}

}  // namespace

// Only blanks are dropped, so a trailing tab or zero byte stays. Text made up wholly of blanks
// becomes empty.
std::string TrimTrailingBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string NormalizedName(std::string_view text) { return AsciiUpper(TrimTrailingBlanks(text)); }

PlayerRecordBytes PlayerRecord::Encode() const {
  // The fields below leave no gap, so each of the 129 zeroed bytes is overwritten.
  PlayerRecordBytes out{};
  PutText(out, kUserName, kUserNameWidth, UserName);
  PutText(out, kAlias, kAliasWidth, Alias);
  PutInt16(out, kPlayerNumber, PlayerNumber);
  PutText(out, kLastPlayed, kLastPlayedWidth, LastPlayed);
  PutInt32(out, kExperience, Experience);
  PutInt32(out, kGold, Gold);
  PutInt16(out, kLevel, Level);
  out[kDead] = static_cast<uint8_t>(Dead);
  PutInt16(out, kHealth, Health);
  PutText(out, kWeapon, kWeaponWidth, Weapon);
  PutInt16(out, kWeaponGrade, WeaponGrade);
  PutText(out, kArmor, kArmorWidth, Armor);
  PutInt16(out, kArmorGrade, ArmorGrade);
  PutInt16(out, kKnightBattles, KnightBattles);
  PutInt16(out, kArenaFights, ArenaFights);
  out[kHadDrink] = static_cast<uint8_t>(HadDrink);
  out[kPlayedDice] = static_cast<uint8_t>(PlayedDice);
  out[kPlayedHiLo] = static_cast<uint8_t>(PlayedHiLo);
  PutInt16(out, kGearBonus, GearBonus);
  out[kOnline] = static_cast<uint8_t>(Online);
  PutInt16(out, kDaysAbsent, DaysAbsent);
  return out;
}

// Values are taken as found, with no range check, so a caller may receive negative gold or an
// unknown flag.
PlayerRecord PlayerRecord::Decode(std::span<const uint8_t> in) {
  PlayerRecord r;
  r.UserName = GetText(in, kUserName, kUserNameWidth);
  r.Alias = GetText(in, kAlias, kAliasWidth);
  r.PlayerNumber = Int16(in, kPlayerNumber);
  r.LastPlayed = GetText(in, kLastPlayed, kLastPlayedWidth);
  r.Experience = Int32(in, kExperience);
  r.Gold = Int32(in, kGold);
  r.Level = Int16(in, kLevel);
  r.Dead = static_cast<char>(in[kDead]);
  r.Health = Int16(in, kHealth);
  r.Weapon = GetText(in, kWeapon, kWeaponWidth);
  r.WeaponGrade = Int16(in, kWeaponGrade);
  r.Armor = GetText(in, kArmor, kArmorWidth);
  r.ArmorGrade = Int16(in, kArmorGrade);
  r.KnightBattles = Int16(in, kKnightBattles);
  r.ArenaFights = Int16(in, kArenaFights);
  r.HadDrink = static_cast<char>(in[kHadDrink]);
  r.PlayedDice = static_cast<char>(in[kPlayedDice]);
  r.PlayedHiLo = static_cast<char>(in[kPlayedHiLo]);
  r.GearBonus = Int16(in, kGearBonus);
  r.Online = static_cast<char>(in[kOnline]);
  r.DaysAbsent = Int16(in, kDaysAbsent);
  return r;
}

PlayerRecord PlayerRecord::NewCharacter(std::string_view userName, std::string_view alias,
                                        int16_t playerNumber) {
  PlayerRecord r;
  // Kept at full length here; a name over 30 characters is cut only by Encode, so it can differ
  // from the one read back later.
  r.UserName = std::string(userName);
  r.Alias = std::string(alias);
  r.PlayerNumber = playerNumber;
  r.LastPlayed = kNewCharacterDate;
  r.Experience = 1000;
  r.Gold = 1000;
  r.Level = 1;
  r.Dead = 'N';
  r.Health = 100;
  r.Weapon = "Hands";
  // The shops take grade 0 as nothing to trade in, so a first purchase of grade 1 costs 10000
  // rather than 9500.
  r.WeaponGrade = 0;
  r.Armor = "Hands";
  r.ArmorGrade = 0;
  r.KnightBattles = 2;
  r.ArenaFights = 30;
  r.HadDrink = r.PlayedDice = r.PlayedHiLo = 'N';
  r.GearBonus = 0;
  r.Online = 'Y';
  r.DaysAbsent = 0;
  return r;
}

// The comparison is case-sensitive: "Deleted" does not match.
bool PlayerRecord::IsDeleted() const { return TrimTrailingBlanks(Alias) == kDeletedName; }

}  // namespace soe
