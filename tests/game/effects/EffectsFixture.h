#pragma once
// A runtime with the services the scene effects use, and helpers to step it to a given time.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Viewport.h"
#include "engine/render/RenderTypes.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"
#include "game/effects/EffectsTypes.h"

namespace effects_test {

using namespace engine;

/// True when two rotations differ by less than a twentieth of a degree.
inline ::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b) {
    float angle = math::Angle(a, b);
    if (angle < 0.05f) return ::testing::AssertionSuccess();
    Vector3 ea = math::EulerAngles(a), eb = math::EulerAngles(b);
    return ::testing::AssertionFailure() << "off by " << angle << " degrees: (" << ea.x << ", " << ea.y << ", " << ea.z
                                         << ") vs (" << eb.x << ", " << eb.y << ", " << eb.z << ")";
}

class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool once = [] {
            RegisterUiTypes();
            InitUiAssets();
            RegisterRenderTypes();
            triad::RegisterEffectsTypes();
            return true;
        }();
        (void)once;
        rt.AddSubsystem(std::make_unique<TweenSystem>());
        ui = rt.AddSubsystem(std::make_unique<UiSystem>());
        rt.AddSubsystem(std::make_unique<AudioSystem>());
        rt.NewEmptyScene();
    }

    /// Runs deterministic frames until `seconds` of real time have passed since the start.
    void RunTo(double seconds) {
        long target = std::lround(seconds * 60);
        while (rt.frameCount() < target) rt.Frame();
    }

    Runtime rt;
    UiSystem* ui = nullptr;
};

}  // namespace effects_test
