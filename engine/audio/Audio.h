#pragma once
// Sound: clips, sources on scene objects, the listener, and the service that plays them through
// OpenAL Soft, or silently when there is no device (headless runs, tests).
//
// Playback is timed by the engine, not by the device: a source's `time` runs on real time (times
// its pitch) and stands still while the listener is paused, so `isPlaying` reads the same with or
// without sound hardware and game logic that waits for a sound works headless.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Codec.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"

namespace engine {

/// 16-bit PCM sound, mono or stereo. An asset (prefix "clip"): WAV files under
/// content/sounds/NAME.wav, or one of the clips generated in code ("shot", "sniper_shot",
/// "explosion", "click", "engine_hum", "footstep", "reload", "menu_music", "battle_music", "win",
/// "fail"). A WAV file of the same name takes precedence.
class AudioClip : public Object {
public:
    int channels = 1;
    int frequency = 22050;         ///< samples per second per channel
    std::vector<int16_t> samples;  ///< interleaved

    /// Seconds.
    float length() const;
    int samplesPerChannel() const { return channels > 0 ? int(samples.size()) / channels : 0; }

    /// Reads a PCM WAV file (16-bit, 1 or 2 channels). Throws DataError naming the file.
    static std::unique_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    /// One of the generated clips, or nullptr for another name.
    static std::unique_ptr<AudioClip> Generate(const std::string& name);
    /// The same clip, synthesised once per program build and then read from the user's cache
    /// folder.
    static std::unique_ptr<AudioClip> GenerateCached(const std::string& name);
    /// The names Generate knows.
    static const std::vector<std::string>& GeneratedNames();
};

/// Which of the player's volumes a source follows.
enum class AudioGroup { Effects, Music };
template <>
struct EnumNames<AudioGroup> {
    static constexpr std::array<const char*, 2> values{"Effects", "Music"};
};

/// Plays clips from its object's position.
class AudioSource : public Behaviour {
    TRIAD_COMPONENT(AudioSource, Behaviour)
public:
    static constexpr bool ListedWhileEnabled = true;
    static void Describe(Describer<AudioSource>& d);

    Ref<AudioClip> clip;
    float volume = 1;        ///< 0..1
    float pitch = 1;         ///< playback speed, > 0
    float spatialBlend = 0;  ///< 0 flat (2D) .. 1 positional (3D)
    bool loop = false;
    bool playOnCreate = true;  ///< play `clip` whenever the source is enabled
    bool mute = false;
    bool ignoreListenerPause = false;
    AudioGroup group = AudioGroup::Effects;  ///< the player's volume it follows
    float minDistance = 1;                   ///< metres of full volume (positional)
    float maxDistance = 500;                 ///< metres beyond which it gets no quieter

    /// Plays `clip` from the start (or restarts it).
    void Play();
    void Stop();
    /// Holds the position; Play or UnPause continues.
    void Pause();
    void UnPause();
    /// Plays `clip` once over whatever the source plays, at `volumeScale` of its volume.
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1);
    /// True while the clip or a one-shot plays (also while the listener is paused).
    bool isPlaying() const;
    /// Seconds into the clip.
    float time() const { return float(time_); }
    void SetTime(float seconds);

    void OnEnabled() override;
    void OnDisabled() override;
    void OnRemoved() override;
    bool WantsUpdates() const override { return false; }

private:
    friend class AudioSystem;
    struct OneShot {
        Ref<AudioClip> clip;
        double time = 0;
        float volumeScale = 1;
        int voice = -1;
    };
    void stopVoices();

    bool playing_ = false;
    bool paused_ = false;
    double time_ = 0;
    int voice_ = -1;
    long startedFrame_ = -1;
    std::vector<OneShot> oneShots_;
};

/// Hears the scene from its object (normally the camera).
class AudioListener : public Behaviour {
    TRIAD_COMPONENT(AudioListener, Behaviour)
public:
    static constexpr bool ListedWhileEnabled = true;
    /// Pauses every source (except those that ignore it) while true. Both values start every run
    /// at their defaults.
    static inline bool pause = false;
    /// Master volume, 0..1.
    static inline float volume = 1;
    /// The player's volumes of the music and of every other sound, 0..1 each; a playing
    /// source follows a change at once.
    static inline float musicVolume = 1;
    static inline float effectsVolume = 1;
    bool WantsUpdates() const override { return false; }
};

/// Where sound goes.
enum class AudioOutput {
    None,   ///< silent: timing only (headless, tests)
    Device  ///< the default sound device through OpenAL; silent with a note when there is none
};

/// The device side of playback: voices started, moved and stopped by the service.
class AudioBackend {
public:
    struct Voice {
        Vector3 position{0, 0, 0};
        bool spatial = false;
        float gain = 1, pitch = 1, minDistance = 1, maxDistance = 500;
    };
    virtual ~AudioBackend() = default;
    /// Starts a voice of `clip` at `offset` seconds; returns its id, or -1.
    virtual int Start(const AudioClip& clip, bool loop, float offset, const Voice& v) = 0;
    virtual void Update(int voice, const Voice& v) = 0;
    virtual void SetPaused(int voice, bool paused) = 0;
    virtual void Stop(int voice) = 0;
    virtual void Listener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain) = 0;
    virtual bool hasDevice() const = 0;
};

/// Keeps sources and the listener in step with the scene once per frame (after OnLateFrame).
class AudioSystem : public Subsystem {
public:
    explicit AudioSystem(AudioOutput output = AudioOutput::None);
    ~AudioSystem() override;
    const char* name() const override { return "audio"; }
    void Render() override;

    /// The running instance's audio service, or nullptr.
    static AudioSystem* Get();
    AudioBackend& backend() { return *backend_; }
    bool hasDevice() const { return backend_->hasDevice(); }

private:
    std::unique_ptr<AudioBackend> backend_;
    bool listenerPaused_ = false;
    bool interrupted_ = false;  ///< the run was interrupted at the last update
};

void RegisterAudioTypes();
/// Makes clips findable by name: WAV files in `contentDir`/sounds, then the generated ones
/// (made on first use). Idempotent.
void InitAudioAssets(const std::filesystem::path& contentDir);

/// The OpenAL backend, or nullptr when no device opens (the reason goes to `why`).
std::unique_ptr<AudioBackend> MakeOpenAlBackend(std::string& why);

}  // namespace engine
