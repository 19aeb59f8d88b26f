#include "game/records/player_record.h"

#include <algorithm>

namespace soe {
namespace {

constexpr char kNewCharacterDate[] = "01-01-1980";

void PutText(PlayerRecordBytes& out, size_t offset, size_t width, std::string_view text) {
  for (size_t i = 0; i < width; ++i)
    out[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
}

void PutInt16(PlayerRecordBytes& out, size_t offset, int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  out[offset] = static_cast<uint8_t>(u & 0xFF);
  out[offset + 1] = static_cast<uint8_t>(u >> 8);
}

void PutInt32(PlayerRecordBytes& out, size_t offset, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) out[offset + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

std::string GetText(std::span<const uint8_t> in, size_t offset, size_t width) {
  std::string text(reinterpret_cast<const char*>(in.data() + offset), width);
  return TrimTrailingBlanks(text);
}

int16_t GetInt16(std::span<const uint8_t> in, size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(in[offset] | (in[offset + 1] << 8)));
}

int32_t GetInt32(std::span<const uint8_t> in, size_t offset) {
  uint32_t u = 0;
  for (size_t i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[offset + i]) << (8 * i);
  return static_cast<int32_t>(u);
}

}  // namespace

std::string TrimTrailingBlanks(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return std::string(text.substr(0, end));
}

std::string AsciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string NormalizedName(std::string_view text) { return AsciiUpper(TrimTrailingBlanks(text)); }

PlayerRecordBytes PlayerRecord::Encode() const {
  PlayerRecordBytes out{};
  PutText(out, 0, 30, UserName);
  PutText(out, 30, 18, Alias);
  PutInt16(out, 48, PlayerNumber);
  PutText(out, 50, 10, LastPlayed);
  PutInt32(out, 60, Experience);
  PutInt32(out, 64, Gold);
  PutInt16(out, 68, Level);
  out[70] = static_cast<uint8_t>(Dead);
  PutInt16(out, 71, Health);
  PutText(out, 73, 20, Weapon);
  PutInt16(out, 93, WeaponGrade);
  PutText(out, 95, 20, Armor);
  PutInt16(out, 115, ArmorGrade);
  PutInt16(out, 117, KnightBattles);
  PutInt16(out, 119, ArenaFights);
  out[121] = static_cast<uint8_t>(HadDrink);
  out[122] = static_cast<uint8_t>(PlayedDice);
  out[123] = static_cast<uint8_t>(PlayedHiLo);
  PutInt16(out, 124, GearBonus);
  out[126] = static_cast<uint8_t>(Online);
  PutInt16(out, 127, DaysAbsent);
  return out;
}

PlayerRecord PlayerRecord::Decode(std::span<const uint8_t> in) {
  PlayerRecord r;
  r.UserName = GetText(in, 0, 30);
  r.Alias = GetText(in, 30, 18);
  r.PlayerNumber = GetInt16(in, 48);
  r.LastPlayed = GetText(in, 50, 10);
  r.Experience = GetInt32(in, 60);
  r.Gold = GetInt32(in, 64);
  r.Level = GetInt16(in, 68);
  r.Dead = static_cast<char>(in[70]);
  r.Health = GetInt16(in, 71);
  r.Weapon = GetText(in, 73, 20);
  r.WeaponGrade = GetInt16(in, 93);
  r.Armor = GetText(in, 95, 20);
  r.ArmorGrade = GetInt16(in, 115);
  r.KnightBattles = GetInt16(in, 117);
  r.ArenaFights = GetInt16(in, 119);
  r.HadDrink = static_cast<char>(in[121]);
  r.PlayedDice = static_cast<char>(in[122]);
  r.PlayedHiLo = static_cast<char>(in[123]);
  r.GearBonus = GetInt16(in, 124);
  r.Online = static_cast<char>(in[126]);
  r.DaysAbsent = GetInt16(in, 127);
  return r;
}

PlayerRecord PlayerRecord::NewCharacter(std::string_view userName, std::string_view alias,
                                        int16_t playerNumber) {
  PlayerRecord r;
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

bool PlayerRecord::IsDeleted() const { return TrimTrailingBlanks(Alias) == kDeletedName; }

}  // namespace soe
