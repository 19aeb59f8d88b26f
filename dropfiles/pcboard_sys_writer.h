#pragma once
// PCBOARD.SYS written back: the caller's user-file record, then the
// PCBOARD.SYS record, each the record read at start-up with the door's
// fields set and every other byte unchanged.

#include <cstdint>
#include <vector>

#include "dropfiles/door_user.h"
#include "platform/clock.h"

namespace soe {

std::vector<uint8_t> UpdatedPcboardUserRecord(const DoorUser& user);

// USERS.SYS leaves the language extension alone.
enum class LanguageField { kWrite, kKeep };
std::vector<uint8_t> UpdatedPcboardSysRecord(const DoorUser& user, int minutesLeftNow,
                                             LanguageField language);

// Both records into their files; the user file first, as the BBS reads it.
void WritePcboardUserRecord(const DoorUser& user, Clock& clock);
void WritePcboardSysFiles(const DoorUser& user, int minutesLeftNow, Clock& clock);

}  // namespace soe
