/*
 * Moves the platform bundle in first, since the other members initialise from it.
 */
#include "framework/door_session.h"

namespace soe {

DoorSession::DoorSession(DoorPlatform platform) : platform_(std::move(platform)) {}

DoorSession::~DoorSession() = default;

}  // namespace soe
