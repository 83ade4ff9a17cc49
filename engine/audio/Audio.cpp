/*
 * Loads and caches sound clips, and plays them for scene objects while keeping playback time on
 * the engine's own clock. An AudioSource holds the playing state, the position and the backend
 * voice ids, and asks the backend of the running AudioSystem to start or stop voices. Once per
 * frame Render advances those positions, ends finished sounds and sends pauses, gains and
 * positions to the backend. A voice id below zero means there is nothing to control on the
 * backend, yet the sound is still timed. Clips come from WAV files or from generated sounds kept
 * in a disk cache.
 */
#include "engine/audio/Audio.h"

#include <cstring>

#include "engine/core/DiskCache.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "engine/core/Codec.h"
#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- clips

float AudioClip::length() const { return frequency > 0 ? float(samplesPerChannel()) / float(frequency) : 0.f; }

std::unique_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw DataError(name, "", "cannot open the sound file");
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](std::size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    auto u16 = [&](std::size_t at) {
        uint16_t v;
        std::memcpy(&v, bytes.data() + at, 2);
        return v;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw DataError(name, "", "not a RIFF/WAVE file");
    auto clip = std::make_unique<AudioClip>();
    bool haveFormat = false, haveData = false;
    // Walks the chunks after the 12-byte RIFF header. The condition keeps a whole 8-byte chunk
    // header in reach, so fewer than 8 trailing bytes end the loop quietly.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size = u32(at + 4);
        std::size_t body = at + 8;
        // The reads and the copy below rely on this check: once it passes, the whole chunk body
        // lies inside the buffer.
        if (body + size > bytes.size()) throw DataError(name, "", "chunk runs past the end of the file");
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the body, the last being the sample size at
            // offset 14.
            if (size < 16) throw DataError(name, "", "format chunk too short");
            if (u16(body) != 1) throw DataError(name, "", "only PCM WAV files are supported");
            clip->channels = u16(body + 2);
            clip->frequency = int(u32(body + 4));
            if (u16(body + 14) != 16) throw DataError(name, "", "only 16-bit samples are supported");
            if (clip->channels < 1 || clip->channels > 2)
                throw DataError(name, "", "only mono or stereo sound is supported");
            // Also catches a rate too large for int, which the cast above turns negative.
            if (clip->frequency <= 0) throw DataError(name, "", "bad sample rate");
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            // An odd trailing byte is dropped: 5 bytes give 2 samples, and 4 bytes are copied.
            clip->samples.resize(size / 2);
            std::memcpy(clip->samples.data(), bytes.data() + body, clip->samples.size() * 2);
            haveData = true;
        }
        // A 5-byte body at offset 20 puts the next chunk at 26, not 25. Chunks of other kinds are
        // skipped by this same step.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    // The two chunks may come in either order, so completeness can be judged only after the walk.
    if (!haveFormat || !haveData) throw DataError(name, "", "missing its format or data chunk");
    return clip;
}

// ---------------------------------------------------------------- null backend

namespace {
class NullBackend final : public AudioBackend {
public:
    // Ids count up from 1, so they pass the callers' `>= 0` test like those of a real voice.
    int Start(const AudioClip&, bool, float, const Voice&) override { return next_++; }
    void Update(int, const Voice&) override {}
    void SetPaused(int, bool) override {}
    void Stop(int) override {}
    void Listener(const Vector3&, const Vector3&, const Vector3&, float) override {}
    bool hasDevice() const override { return false; }

private:
    int next_ = 1;
};

/// The run's audio service, for the sources (cheaper than a subsystem search on every call).
struct AudioRun {
    AudioSystem* system = nullptr;
};
// Null when there is no run or it has no audio service, so sources test it before use and still
// keep their own state without it.
AudioSystem* Audio() { return AudioSystem::Get(); }

// Initialising this constant registers the reset. The listener settings are statics and would
// otherwise carry over from one run to the next.
const bool kRunDefaults = Runtime::AddRunDefaults([] {
    AudioListener::pause = false;
    AudioListener::volume = 1;
    AudioListener::musicVolume = 1;
    AudioListener::effectsVolume = 1;
});

AudioBackend::Voice voiceOf(const AudioSource& s, float volumeScale) {
    AudioBackend::Voice v;
    v.position = s.transform()->position();
    // The blend is a switch here, not a mix: 0.49 plays flat, 0.5 plays positional.
    v.spatial = s.spatialBlend >= 0.5f;
    const float group = s.group == AudioGroup::Music ? AudioListener::musicVolume : AudioListener::effectsVolume;
    // Volume 0.8 at scale 0.5 with a group volume of 0.5 gives 0.2. The master volume is left out
    // because Render passes it as the listener's gain; including it here would apply it twice.
    v.gain = s.mute ? 0.f : std::clamp(s.volume * volumeScale, 0.f, 1.f) * std::clamp(group, 0.f, 1.f);
    // Render uses the same floor when it advances time, so the engine's clock and the voice run at
    // the same speed.
    v.pitch = std::max(0.01f, s.pitch);
    v.minDistance = s.minDistance;
    v.maxDistance = s.maxDistance;
    return v;
}
}  // namespace

// ---------------------------------------------------------------- source

void AudioSource::Describe(Describer<AudioSource>& d) {
    d.Field("clip", &AudioSource::clip);
    d.Field("volume", &AudioSource::volume, Range::Between(0, 1));
    d.Field("pitch", &AudioSource::pitch, Range::Above(0));
    d.Field("spatialBlend", &AudioSource::spatialBlend, Range::Between(0, 1));
    d.Field("loop", &AudioSource::loop);
    d.Field("playOnCreate", &AudioSource::playOnCreate);
    d.Field("mute", &AudioSource::mute);
    d.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    d.Field("group", &AudioSource::group);
    d.Field("minDistance", &AudioSource::minDistance, Range::AtLeast(0).In("m"));
    d.Field("maxDistance", &AudioSource::maxDistance, Range::AtLeast(0).In("m"));
    d.Op("Play", &AudioSource::Play);
    d.Op("Stop", &AudioSource::Stop);
    d.Op("Pause", &AudioSource::Pause);
    d.Op("UnPause", &AudioSource::UnPause);
}

void AudioSource::Play() {
    // Render visits only enabled sources, so a sound started on a disabled one would never advance
    // or end.
    if (!activeAndEnabled()) {
        Log::Info("AudioSource on {}: Play on a disabled source is ignored", sceneObject()->Path());
        return;
    }
    // The old voice must stop before its id is overwritten, or nothing could stop it later.
    // One-shots are left playing.
    if (voice_ >= 0 && Audio()) Audio()->backend().Stop(voice_);
    voice_ = -1;
    AudioClip* c = clip.get();
    // Depends on the clip alone, not on getting a voice, so a source without a device still plays
    // and ends on time.
    playing_ = c != nullptr;
    paused_ = false;
    time_ = 0;
    if (!c) return;
    startedFrame_ = Clock::frameCount();
    if (Audio()) voice_ = Audio()->backend().Start(*c, loop, 0, voiceOf(*this, 1));
}

void AudioSource::Stop() {
    playing_ = paused_ = false;
    time_ = 0;
    stopVoices();
}

// Leaves the playing flag and position alone; Stop resets those. Clearing the ids keeps them from
// being used again once their voices are gone.
void AudioSource::stopVoices() {
    if (Audio()) {
        if (voice_ >= 0) Audio()->backend().Stop(voice_);
        for (auto& o : oneShots_)
            if (o.voice >= 0) Audio()->backend().Stop(o.voice);
    }
    voice_ = -1;
    oneShots_.clear();
}

// Holds only the main clip; one-shots play on, so isPlaying can still be true afterwards.
void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    if (Audio() && voice_ >= 0) Audio()->backend().SetPaused(voice_, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // The listener's pause may still hold this source. The voice then stays paused until Render
    // sees that pause end.
    if (Audio() && voice_ >= 0) Audio()->backend().SetPaused(voice_, AudioListener::pause && !ignoreListenerPause);
}

// Starts a separate, non-looping voice and leaves the main clip's state and position untouched.
// The entry is kept even without a voice, so isPlaying holds until Render has counted out the
// clip's length.
void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot) return;
    if (!activeAndEnabled()) {
        Log::Info("AudioSource on {}: PlayOneShot on a disabled source is ignored", sceneObject()->Path());
        return;
    }
    OneShot o;
    o.clip = oneShot;
    o.volumeScale = volumeScale;
    if (Audio()) o.voice = Audio()->backend().Start(*oneShot, false, 0, voiceOf(*this, volumeScale));
    oneShots_.push_back(o);
    startedFrame_ = Clock::frameCount();
}

bool AudioSource::isPlaying() const { return (playing_ && !paused_) || !oneShots_.empty(); }

void AudioSource::SetTime(float seconds) {
    AudioClip* c = clip.get();
    // Limited to the clip: 5 seconds into a 2-second clip becomes 2, and a negative time becomes
    // 0.
    time_ = c ? std::clamp(double(seconds), 0.0, double(c->length())) : 0.0;
    if (playing_ && c && Audio()) {
        // The backend has no call to move within a voice, so a new one is started at the offset.
        if (voice_ >= 0) Audio()->backend().Stop(voice_);
        voice_ = Audio()->backend().Start(*c, loop, float(time_), voiceOf(*this, 1));
        // The replacement voice is new and knows nothing of the source's pause, so it has to be
        // applied again.
        if (paused_) Audio()->backend().SetPaused(voice_, true);
    }
}

void AudioSource::OnEnabled() {
    if (playOnCreate && clip) Play();
}

// Disabling a source stops it: a switched-off source is silent.
void AudioSource::OnDisabled() { Stop(); }
void AudioSource::OnRemoved() { stopVoices(); }

// ---------------------------------------------------------------- system

AudioSystem::AudioSystem(AudioOutput output) {
    if (output == AudioOutput::Device) {
        std::string why;
        backend_ = MakeOpenAlBackend(why);
        if (!backend_) Log::Info("Audio: no sound device ({}); playing silently", why);
    }
    // From here on the backend is never null, which lets Render and backend() use it unchecked.
    if (!backend_) backend_ = std::make_unique<NullBackend>();
    if (Runtime::Exists()) Runtime::Get().State<AudioRun>().system = this;
}

// The order matters: stopVoices reaches the backend through the run's registered service, so that
// entry is cleared only after the sources have let go of their voices.
AudioSystem::~AudioSystem() {
    // Voices of this backend end with it (a run that ends has no sources left by now).
    for (AudioSource* s : Runtime::Enabled<AudioSource>().ToVector()) s->stopVoices();
    // Clears the entry only if it still names this service, so one registered later stays in
    // place.
    if (auto* run = Runtime::StateIfRunning<AudioRun>(); run && run->system == this) run->system = nullptr;
}

AudioSystem* AudioSystem::Get() {
    auto* run = Runtime::StateIfRunning<AudioRun>();
    return run ? run->system : nullptr;
}

void AudioSystem::Render() {
    // The listener: any enabled one (a scene has one; no scene walk).
    auto listeners = Runtime::Enabled<AudioListener>();
    AudioListener* listener = listeners.empty() ? nullptr : listeners[0];
    float gain = std::clamp(AudioListener::volume, 0.f, 1.f);
    if (listener) {
        Transform* t = listener->transform();
        backend_->Listener(t->position(), t->forward(), t->up(), gain);
    } else {
        backend_->Listener({0, 0, 0}, math::forward, math::up, gain);
    }

    const bool globalPause = AudioListener::pause;
    // The backend is told about pauses only when they change, so last frame's state is kept for
    // comparison.
    const bool pauseChanged = globalPause != listenerPaused_;
    listenerPaused_ = globalPause;
    // An interruption (a full-screen ad) holds every sound, those that ignore the pause too.
    const bool interrupted = Runtime::Get().interrupted();
    const bool interruptChanged = interrupted != interrupted_;
    interrupted_ = interrupted;
    const double dt = Clock::realFrameTime();
    const long frame = Clock::frameCount();

    // Only enabled sources play (disabling one stops it).
    for (AudioSource* source : Runtime::Enabled<AudioSource>()) {
        AudioSource& s = *source;
        if (!s.playing_ && s.oneShots_.empty()) continue;
        bool held = interrupted || (globalPause && !s.ignoreListenerPause);
        // The last condition covers a sound started in the middle of an interruption: nothing
        // changed this frame, so it would otherwise be heard.
        if ((pauseChanged && !s.ignoreListenerPause) || interruptChanged || (interrupted && s.startedFrame_ == frame)) {
            // A voice paused by its own source is skipped, or the end of a global pause would set
            // it going again.
            if (s.voice_ >= 0 && !s.paused_) backend_->SetPaused(s.voice_, held);
            for (auto& o : s.oneShots_)
                if (o.voice >= 0) backend_->SetPaused(o.voice, held);
        }
        // Sounds started this frame begin counting next frame, so none is cut short.
        double step = held || s.startedFrame_ == frame ? 0.0 : dt * std::max(0.01f, s.pitch);

        if (s.playing_ && !s.paused_) {
            AudioClip* c = s.clip.get();
            if (!c) {
                // The clip is gone, so the source stops completely, its one-shots included.
                s.Stop();
            } else {
                // Counts clip seconds, not real ones: a 0.02 s frame at pitch 1.5 adds 0.03.
                s.time_ += step;
                double len = c->length();
                if (s.time_ >= len) {
                    if (s.loop && len > 0) {
                        // Carries the overshoot into the next round: 2.04 in a 2-second clip
                        // becomes 0.04. The length test above keeps an empty clip from dividing by
                        // zero.
                        s.time_ = std::fmod(s.time_, len);
                    } else {
                        s.playing_ = false;
                        s.time_ = 0;
                        if (s.voice_ >= 0) backend_->Stop(s.voice_);
                        s.voice_ = -1;
                    }
                }
                // Sent every frame, so movement, volume, mute and pitch changes reach a voice that
                // is already playing.
                if (s.voice_ >= 0) backend_->Update(s.voice_, voiceOf(s, 1));
            }
        }
        for (auto& o : s.oneShots_) {
            AudioClip* c = o.clip.get();
            o.time += step;
            if (!c || o.time >= c->length()) {
                if (o.voice >= 0) backend_->Stop(o.voice);
                // Differs from -1, which marks a one-shot that has no voice but is still being
                // timed. Erasing waits until after the loop so the list does not change while it
                // is walked.
                o.voice = -2;  // finished
            } else if (o.voice >= 0) {
                backend_->Update(o.voice, voiceOf(s, o.volumeScale));
            }
        }
        std::erase_if(s.oneShots_, [](const AudioSource::OneShot& o) { return o.voice == -2; });
    }
}

// ---------------------------------------------------------------- registration

void RegisterAudioTypes() {
    TypeRegistry::Add<AudioSource>();
    TypeRegistry::Add<AudioListener>();
}

std::unique_ptr<AudioClip> AudioClip::GenerateCached(const std::string& name) {
    const auto& names = GeneratedNames();
    // Unknown names return before the cache is touched.
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    // The program stamp is part of the key, so a build with a different stamp does not pick up
    // clips cached by this one.
    const uint64_t key = DiskCache::Hasher().Add(DiskCache::ProgramStamp()).Add(std::string_view(name)).value();
    // Kept as channels, frequency, then the samples.
    std::vector<unsigned char> kept;
    // The entry must hold the 8-byte head plus whole 2-byte samples: 12 bytes pass, 11 do not. An
    // entry that fails here or on its channel count is ignored, and the clip is generated again.
    if (DiskCache::Load("clip", key, kept) && kept.size() >= 2 * sizeof(int32_t) &&
        (kept.size() - 2 * sizeof(int32_t)) % sizeof(int16_t) == 0) {
        auto clip = std::make_unique<AudioClip>();
        int32_t head[2];
        std::memcpy(head, kept.data(), sizeof head);
        if (head[0] == 1 || head[0] == 2) {
            clip->channels = head[0];
            clip->frequency = head[1];
            clip->samples.resize((kept.size() - sizeof head) / sizeof(int16_t));
            std::memcpy(clip->samples.data(), kept.data() + sizeof head, clip->samples.size() * sizeof(int16_t));
            return clip;
        }
    }
    std::unique_ptr<AudioClip> clip = Generate(name);
    if (!clip) return nullptr;
    int32_t head[2] = {clip->channels, clip->frequency};
    // Must match the layout read above: 4 samples make 8 + 8 = 16 bytes.
    std::vector<unsigned char> entry(sizeof head + clip->samples.size() * sizeof(int16_t));
    std::memcpy(entry.data(), head, sizeof head);
    std::memcpy(entry.data() + sizeof head, clip->samples.data(), clip->samples.size() * sizeof(int16_t));
    DiskCache::Store("clip", key, entry.data(), entry.size());
    return clip;
}

void InitAudioAssets(const std::filesystem::path& contentDir) {
    std::filesystem::path folder = contentDir / "sounds";
    // The folder is captured by value because the loader is called after this function has
    // returned.
    Assets::AddLoader<AudioClip>("clip", [folder](const std::string& name) -> std::unique_ptr<Object> {
        std::filesystem::path wav = folder / (name + ".wav");
        // A WAV file that exists but cannot be read throws from LoadWav; it does not fall back to
        // the generated clip of that name.
        if (std::filesystem::exists(wav)) return AudioClip::LoadWav(wav);
        return AudioClip::GenerateCached(name);
    });
}

}  // namespace engine
