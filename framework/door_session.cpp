#include "framework/door_session.h"

namespace soe {

DoorSession::DoorSession(DoorPlatform platform) : platform_(std::move(platform)) {}

DoorSession::~DoorSession() = default;

std::filesystem::path DoorSession::PathFor(std::string_view name) const {
  const std::filesystem::path p(name);
  return p.is_absolute() ? p : platform_.workDir / p;
}

}  // namespace soe
