#pragma once
// The sniper bot: reads the story and skips the cut scene with its button, takes the sniper rifle,
// looks for soldiers, zooms in on one, holds the crosshair on it until the rifle locks, leads a
// walking target and takes the locked shot; it waits out the bullet camera, and on a level that
// sends the player somewhere (an arrow, a marked point) it walks there first.

#include <memory>

#include "game/autoplay/common/ModeBot.h"
#include "game/autoplay/common/Skill.h"

namespace autoplay {

std::unique_ptr<ModeBot> MakeSniperBot(int level, Skill skill = Skill::Machine);

}  // namespace autoplay
