/*
 * Keeps one table of the fields the sysop may change, with their limits and the functions that
 * read and write them in a record. Text typed for a field goes through ParseFieldValue, which
 * gives either a value within the limits or the wording of a refusal. The setters check nothing
 * and narrow the value to the record's type, so a value has to be parsed before it is set.
 */
#include "maint/player_fields.h"

#include <array>
#include <charconv>
#include <limits>

#include "platform/ascii.h"

namespace soe {

namespace {

constexpr int32_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// The day's allowances are those the log-in's daily reset gives; health
// is in per cent, and the master heals up to 100.
constexpr std::array kFields = {
    EditableField{"gold", "Gold", false, 0, kMaxInt32, [](const PlayerRecord& r) { return r.Gold; },
                  [](PlayerRecord& r, int32_t v) { r.Gold = v; }},
    EditableField{"experience", "Experience", false, 0, kMaxInt32,
                  [](const PlayerRecord& r) { return r.Experience; },
                  [](PlayerRecord& r, int32_t v) { r.Experience = v; }},
    EditableField{"level", "Level", false, 1, 10,
                  [](const PlayerRecord& r) { return int32_t{r.Level}; },
                  [](PlayerRecord& r, int32_t v) { r.Level = static_cast<int16_t>(v); }},
    EditableField{"health", "Health", false, 0, 100,
                  [](const PlayerRecord& r) { return int32_t{r.Health}; },
                  [](PlayerRecord& r, int32_t v) { r.Health = static_cast<int16_t>(v); }},
    EditableField{"dead", "Dead", true, 0, 0, [](const PlayerRecord& r) { return int32_t{r.Dead}; },
                  [](PlayerRecord& r, int32_t v) { r.Dead = static_cast<char>(v); }},
    EditableField{"battles", "Knight battles", false, 0, 2,
                  [](const PlayerRecord& r) { return int32_t{r.KnightBattles}; },
                  [](PlayerRecord& r, int32_t v) { r.KnightBattles = static_cast<int16_t>(v); }},
    EditableField{"fights", "Arena fights", false, 0, 30,
                  [](const PlayerRecord& r) { return int32_t{r.ArenaFights}; },
                  [](PlayerRecord& r, int32_t v) { r.ArenaFights = static_cast<int16_t>(v); }},
    EditableField{"drink", "Had drink", true, 0, 0,
                  [](const PlayerRecord& r) { return int32_t{r.HadDrink}; },
                  [](PlayerRecord& r, int32_t v) { r.HadDrink = static_cast<char>(v); }},
    EditableField{"dice", "Played dice", true, 0, 0,
                  [](const PlayerRecord& r) { return int32_t{r.PlayedDice}; },
                  [](PlayerRecord& r, int32_t v) { r.PlayedDice = static_cast<char>(v); }},
    EditableField{"hilo", "Played Hi/Lo", true, 0, 0,
                  [](const PlayerRecord& r) { return int32_t{r.PlayedHiLo}; },
                  [](PlayerRecord& r, int32_t v) { r.PlayedHiLo = static_cast<char>(v); }},
};

// Level given "11" reads: must be 1 to 10, not "11". The field's name is left for the caller to
// put in front.
std::string Refusal(const EditableField& field, std::string_view text) {
  return "must be " + FieldLimitsText(field) + ", not \"" + std::string(text) + "\"";
}

}  // namespace

std::span<const EditableField> EditableFields() { return kFields; }

// The pointer leads into the constant table, so it stays valid for the whole run and a FieldChange
// can hold it. Null means no such name; the label, such as "Arena fights", is not searched.
const EditableField* FindEditableField(std::string_view name) {
  const std::string wanted = AsciiUpper(name);
  for (const EditableField& field : kFields) {
    if (AsciiUpper(field.name) == wanted) return &field;
  }
  return nullptr;
}

std::variant<int32_t, std::string> ParseFieldValue(const EditableField& field,
                                                   std::string_view text) {
  // Flags return before the range test, so the 0 and 0 in their table rows are never used as
  // limits.
  if (field.flag) {
    const std::string upper = AsciiUpper(text);
    // The value is the character itself, 'Y' being 89, because the record stores the letter and
    // not 0 or 1.
    if (upper == "Y" || upper == "N") return int32_t{upper[0]};
    return Refusal(field, text);
  }
  // Digits alone, an optional minus sign before them; no blanks, no
  // separators, nothing after them.
  int64_t value = 0;
  // Parsed in 64 bits so that 2147483648 is read whole and then refused as too large for gold. A
  // number too long even for that sets err, and "12x" stops with ptr at the x.
  const auto [ptr, err] = std::from_chars(text.data(), text.data() + text.size(), value);
  const bool whole = !text.empty() && text.front() != '+' && ptr == text.data() + text.size();
  if (err != std::errc() || !whole || value < field.min || value > field.max)
    return Refusal(field, text);
  // Cannot lose digits, since the value lies between two 32-bit limits.
  return static_cast<int32_t>(value);
}

// Shows what the record holds without checking it against the limits, so a stored value outside
// them appears as it is.
std::string FieldValueText(const EditableField& field, const PlayerRecord& record) {
  const int32_t value = field.get(record);
  if (field.flag) return std::string(1, static_cast<char>(value));
  return std::to_string(value);
}

// Serves both prompts and refusals from the table, so changing a limit there changes this text
// with it.
std::string FieldLimitsText(const EditableField& field) {
  if (field.flag) return "Y or N";
  return std::to_string(field.min) + " to " + std::to_string(field.max);
}

}  // namespace soe
