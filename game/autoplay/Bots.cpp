// The mode-dispatch point: which bot plays which mode. A mode's bot lives in its own folder and
// is listed here.

#include "game/autoplay/common/ModeBot.h"
#include "game/autoplay/infantry/InfantryBot.h"
#include "game/autoplay/sniper/SniperBot.h"
#include "game/autoplay/tank/TankBot.h"

namespace autoplay {

std::unique_ptr<ModeBot> MakeModeBot(int mode, int level) { return MakeSkilledBot(mode, level, Skill::Machine); }

std::unique_ptr<ModeBot> MakeSkilledBot(int mode, int level, Skill skill) {
    switch (mode) {
        case kSniper: return MakeSniperBot(level, skill);
        case kInfantry: return MakeInfantryBot(level, skill);
        case kTank: return MakeTankBot(level, skill);
        default: return nullptr;
    }
}

}  // namespace autoplay
