#pragma once
// The player's word that a link did not open: the privacy policy or the store page asked for
// with no browser or store app to take it (or an address the settings get wrong). A short line
// along the bottom of the screen, over every scene, menu and popup, for a few seconds of real
// time (a paused game still sees it go); the log keeps the details.

#include <string>

#include "engine/core/App.h"
#include "engine/core/Runtime.h"

namespace triad {

class LinkNotice : public engine::Subsystem {
public:
    /// Seconds of real time a notice stays.
    static constexpr float kSeconds = 4;

    /// The running frame loop's notice, or nullptr.
    static LinkNotice* current();
    /// What the player reads for a link that did not open.
    static std::string Text(const engine::App::FailedLink& link);

    const char* name() const override { return "link-notice"; }
    /// Takes the links that failed since the last frame; the latest one shows.
    void BeginFrame() override;
    /// Draws the notice while it lasts (after the UI, so over it).
    void Render() override;

    /// The notice on screen now, or empty.
    const std::string& shown() const { return text_; }

private:
    std::string text_;
    float until_ = 0;
};

}  // namespace triad
