#pragma once
// One character of "player.dat": 129 bytes, fields back to back, text
// blank-padded, integers little-endian. Shared by the game and soemaint.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/little_endian.h"

namespace soe {

inline constexpr size_t kPlayerRecordSize = 129;
inline constexpr const char* kPlayerFileName = "player.dat";
inline constexpr const char* kDeletedName = "DELETED";

using PlayerRecordBytes = std::array<uint8_t, kPlayerRecordSize>;

struct PlayerRecord {
  std::string UserName;  // 30
  std::string Alias;     // 18
  int16_t PlayerNumber = 0;
  std::string LastPlayed;  // 10, mm-dd-yyyy
  int32_t Experience = 0;
  int32_t Gold = 0;
  int16_t Level = 0;
  char Dead = 'N';
  int16_t Health = 0;
  std::string Weapon;  // 20
  int16_t WeaponGrade = 0;
  std::string Armor;  // 20
  int16_t ArmorGrade = 0;
  int16_t KnightBattles = 0;
  int16_t ArenaFights = 0;
  char HadDrink = 'N';
  char PlayedDice = 'N';
  char PlayedHiLo = 'N';
  int16_t GearBonus = 0;
  char Online = 'N';
  int16_t DaysAbsent = 0;

  // Text fields hold what was read with trailing blanks removed; encoding
  // cuts a value to its field's width and pads it with blanks. Flags are
  // stored as the byte that was read, so an odd byte goes back unchanged.
  PlayerRecordBytes Encode() const;
  static PlayerRecord Decode(std::span<const uint8_t> bytes);  // at least 129 bytes

  // The values of a newly created character.
  static PlayerRecord NewCharacter(std::string_view userName, std::string_view alias,
                                   int16_t playerNumber);
  bool IsDeleted() const;  // Alias, trailing blanks removed, is "DELETED"
  bool IsDeadToday() const { return Health <= 0 || Dead == 'Y'; }
};

// A stored record read in place: the scans over a whole file look at a few
// fields of each record without decoding it. `bytes` holds at least 129
// bytes. Text fields are the whole field, blank padding included.
class PlayerRecordView {
 public:
  static constexpr size_t kUserNameWidth = 30;
  static constexpr size_t kAliasWidth = 18;
  // Where the Online flag sits, for the sweep that clears it in place.
  static constexpr size_t kOnlineOffset = 126;

  // Where the other fields it reads sit.
  static constexpr size_t kAliasOffset = 30;
  static constexpr size_t kPlayerNumberOffset = 48;
  static constexpr size_t kExperienceOffset = 60;
  static constexpr size_t kLevelOffset = 68;
  static constexpr size_t kDeadOffset = 70;
  static constexpr size_t kHealthOffset = 71;
  static constexpr size_t kDaysAbsentOffset = 127;

  // Inline: the scans call these for every record of a full file.
  explicit PlayerRecordView(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  std::string_view UserNameField() const { return Text(0, kUserNameWidth); }
  std::string_view AliasField() const { return Text(kAliasOffset, kAliasWidth); }
  int16_t PlayerNumber() const { return le::Int16(bytes_, kPlayerNumberOffset); }
  int32_t Experience() const { return le::Int32(bytes_, kExperienceOffset); }
  int16_t Level() const { return le::Int16(bytes_, kLevelOffset); }
  char Dead() const { return static_cast<char>(bytes_[kDeadOffset]); }
  char Online() const { return static_cast<char>(bytes_[kOnlineOffset]); }

 private:
  std::string_view Text(size_t offset, size_t width) const {
    return le::Text(bytes_, offset, width);
  }
  std::span<const uint8_t> bytes_;
};

// Field comparison of the game's files: trailing blanks removed, ASCII
// letters upper-cased.
std::string NormalizedName(std::string_view text);
std::string TrimTrailingBlanks(std::string_view text);

}  // namespace soe
