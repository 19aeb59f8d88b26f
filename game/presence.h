#pragma once
// The game's side of a player's presence in the game (game/records/
// presence_file.h): the lock a node holds for its caller's whole visit.

#include "game/records/presence_file.h"
