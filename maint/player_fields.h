#pragma once
// The fields of a player that the sysop may change, each with the limits
// of its field: numbers within a range, flags "Y" or "N". Both faces of
// the player editor (the screen and the command line) use this table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "game/records/player_record.h"

namespace soe {

struct EditableField {
  std::string_view name;   // on the command line, e.g. "gold"
  std::string_view label;  // on the screen, e.g. "Gold"
  bool flag;               // "Y" or "N"; else a number from `min` to `max`
  int32_t min;
  int32_t max;
  int32_t (*get)(const PlayerRecord&);  // a flag as its character
  void (*set)(PlayerRecord&, int32_t);
};

std::span<const EditableField> EditableFields();

// By its name, in any letter case; nothing for an unknown name.
const EditableField* FindEditableField(std::string_view name);

// The value `text` gives `field`, or why it is refused ("must be 0 to 2,
// not "3"", to follow the field's name).
std::variant<int32_t, std::string> ParseFieldValue(const EditableField& field,
                                                   std::string_view text);

// The field's value in `record` as the editor shows it.
std::string FieldValueText(const EditableField& field, const PlayerRecord& record);
// "0 to 2" or "Y or N".
std::string FieldLimitsText(const EditableField& field);

struct FieldChange {
  const EditableField* field;
  int32_t value;
};

}  // namespace soe
