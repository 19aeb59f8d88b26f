#include "game/game.h"

namespace soe {

NextStep Game::VisitArena() { return NextStep::kBackToMainMenu; }

}  // namespace soe
