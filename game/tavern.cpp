#include "game/game.h"

namespace soe {

NextStep Game::VisitTavern() { return NextStep::kBackToMainMenu; }

}  // namespace soe
