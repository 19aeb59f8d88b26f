#include "game/game.h"

namespace soe {

NextStep Game::VisitArmorShop() { return NextStep::kBackToMainMenu; }

NextStep Game::VisitWeaponShop() { return NextStep::kBackToMainMenu; }

}  // namespace soe
