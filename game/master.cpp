#include "game/game.h"

namespace soe {

NextStep Game::VisitMaster() { return NextStep::kBackToMainMenu; }

}  // namespace soe
