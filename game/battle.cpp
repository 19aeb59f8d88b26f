#include "game/game.h"

namespace soe {

NextStep Game::RunBattle() { return NextStep::kBackToMainMenu; }

}  // namespace soe
