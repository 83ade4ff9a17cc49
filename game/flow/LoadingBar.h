#pragma once
// A loading bar that fills over a known wait: from empty when its panel shows to full after
// `seconds` of real time (the gameplay menu button's wait runs on real seconds), so a loading
// panel never stands empty.

#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"

namespace triad {

class LoadingBar : public engine::Behaviour {
    TRIAD_COMPONENT(LoadingBar, engine::Behaviour)

public:
    static void Describe(engine::Describer<LoadingBar>& d);

    engine::Ref<engine::Image> fill;  ///< a filled Image
    float seconds = 4;                ///< the wait the bar stands for

    void OnEnabled() override;
    void OnFrame() override;

private:
    float shownAt_ = 0;
};

}  // namespace triad
