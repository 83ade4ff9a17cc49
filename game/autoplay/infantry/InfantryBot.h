#pragma once
// The infantry bot: fights from cover to cover towards the enemies the mini-map shows, aims at
// the soldiers it can see with the look pad and fires in bursts while the crosshair is on them,
// throws a grenade at a group, takes the health offer when it is nearly down, and on the last
// level walks to the bomb sites and then to the final point the map marks.

#include <memory>

#include "game/autoplay/common/ModeBot.h"
#include "game/autoplay/common/Skill.h"

namespace autoplay {

std::unique_ptr<ModeBot> MakeInfantryBot(int level, Skill skill = Skill::Machine);

}  // namespace autoplay
