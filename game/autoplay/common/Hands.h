#pragma once
// The bot's hands: everything it does goes through the player's own controls. Named axes and
// buttons of the input layer (what the keyboard, a gamepad and the on-screen joystick, look pad
// and buttons feed), and clicks on what the screen shows, hit where a finger would hit them (a
// button covered by something else is not pressed). Nothing here moves an object or calls the
// game.

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

namespace autoplay {

class Hands {
public:
    /// Keyboard only: axes and buttons go through the keys bound to them (a look axis is pressed
    /// in pulses whose share of the frames is the value asked for, a movement axis held past a
    /// quarter), a click on a menu button walks the focus there with Tab and presses Return, a
    /// HUD button is pressed by its key (kHudKeys), and anything else (a drag, an ad's answer, a
    /// HUD button without a key) is refused. `record`, when given, gets each key as a script line
    /// ("at T key NAME down"), so the same play can be replayed from a script.
    void KeysOnly(std::shared_ptr<std::ostream> record);
    bool keysOnly() const { return keysOnly_; }

    /// Holds an axis at `value` until set again (a stick held over, a drag across the look pad).
    void Axis(const std::string& name, float value);
    /// Holds or releases a named button.
    void Button(const std::string& name, bool down);
    /// Presses a named button for one frame: down now, up before the frame after next.
    void Tap(const std::string& name);
    /// Taps a key of the keyboard for one frame (its KeyCode name, "P").
    bool TapKey(const std::string& name);
    /// Clicks the UI element at `path` at the centre of its rectangle, through the event system's
    /// raycast. False (and nothing pressed) when the element is not shown or something covers it.
    bool Click(const std::string& path);
    /// Drags a finger across the UI element at `path` by (dx, dy) pixels, from the centre of its
    /// rectangle (a swipe over a touch pad). False when it is not shown or something covers it.
    bool Drag(const std::string& path, float dx, float dy);
    /// Taps a full-screen ad's answer ("close", or "reward" once a video has run to its end).
    bool AnswerAd(const std::string& answer);

    /// Called once a frame before the bot acts, `now` the run's real seconds: lets go of last
    /// frame's taps.
    void BeginFrame(double now = 0);
    /// Lets go of every axis and button (a scene change, a popup).
    void ReleaseAll();

    /// Presses of a button so far (taps and holds), for the report.
    int presses(const std::string& name) const;
    float axis(const std::string& name) const;
    bool held(const std::string& name) const { return held_.count(name) != 0; }

private:
    bool Key(const std::string& name, bool down);
    bool TapKeyNow(const std::string& name);
    void KeyAxis(const std::string& name, float value);
    bool KeyButton(const std::string& name, bool down);
    bool KeyClick(const std::string& path);
    void PulseLookKeys();

    bool keysOnly_ = false;
    std::shared_ptr<std::ostream> record_;
    double now_ = 0;
    std::set<std::string> keysDown_;
    std::set<std::string> keysTapped_, keysTappedLast_;  ///< keys tapped for this frame, the one before
    std::map<std::string, float> pulse_;                 ///< look axes: the value asked for, its running sum owed
    std::map<std::string, float> owed_;
    std::map<std::string, float> axes_;
    std::set<std::string> held_;
    std::set<std::string> tapped_;     ///< pressed this frame, released at the next BeginFrame
    std::set<std::string> releasing_;  ///< released at the next BeginFrame after that
    std::map<std::string, int> presses_;
};

}  // namespace autoplay
