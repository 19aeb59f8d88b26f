#pragma once
// CALLINFO.BBS: up to 36 lines; the speed is a code on line 2.

#include <cstddef>

#include "dropfiles/door_user.h"
#include "dropfiles/text_drop_file.h"

namespace soe {

inline constexpr size_t kCallinfoBbsLines = 36;
inline constexpr int kCallinfoBbsLocation = 20;

void ReadCallinfoBbs(const TextDropFile& file, DoorUser& user);

// The speed a line-2 code stands for, and back; other texts are themselves.
std::string CallinfoSpeedFromCode(const std::string& code);
std::string CallinfoCodeFromSpeed(const std::string& speed);

}  // namespace soe
