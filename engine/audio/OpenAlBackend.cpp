// The OpenAL Soft backend: one AL source per voice, one AL buffer per clip.

#include <AL/al.h>
#include <AL/alc.h>

#include <map>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// OpenAL is right-handed with -Z forward; the engine is left-handed with +Z forward.
void alVector(ALenum param, const Vector3& v) { alListener3f(param, v.x, v.y, -v.z); }

// Voices are known outside by ids that count up from 1, and an id whose voice was stopped is no
// longer in the map, so later calls with it do nothing. Voices of the same clip share one buffer.
class OpenAlBackend final : public AudioBackend {
public:
    OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        // Gain falls as minDistance over distance, with the distance clamped to the voice's range:
        // with a minimum of 1 m, a source 4 m away plays at a quarter of its gain.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    }
    ~OpenAlBackend() override {
        // Sources go first because OpenAL refuses to delete a buffer still attached to one. The
        // context is then released before it is destroyed, and the device closes last.
        for (auto& [_, src] : voices_) alDeleteSources(1, &src);
        for (auto& [_, buf] : buffers_) alDeleteBuffers(1, &buf.buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    int Start(const AudioClip& clip, bool loop, float offset, const Voice& v) override {
        ALuint buffer = bufferFor(clip);
        if (!buffer) return -1;
        ALuint src = 0;
        // Clears any error left by earlier calls, so the check below reports on alGenSources
        // alone.
        alGetError();
        alGenSources(1, &src);
        if (alGetError() != AL_NO_ERROR) return -1;  // out of voices: stay silent, keep timing
        alSourcei(src, AL_BUFFER, ALint(buffer));
        alSourcei(src, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        apply(src, v);
        if (offset > 0) alSourcef(src, AL_SEC_OFFSET, offset);
        alSourcePlay(src);
        int id = next_++;
        voices_[id] = src;
        return id;
    }

    void Update(int voice, const Voice& v) override {
        if (auto it = voices_.find(voice); it != voices_.end()) apply(it->second, v);
    }

    void SetPaused(int voice, bool paused) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        if (paused) alSourcePause(it->second);
        else alSourcePlay(it->second);
    }

    void Stop(int voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        alSourceStop(it->second);
        alDeleteSources(1, &it->second);
        voices_.erase(it);
    }

    void Listener(const Vector3& position, const Vector3& forward, const Vector3& up, float gain) override {
        alVector(AL_POSITION, position);
        // Forward comes first, then up, each with z negated: the engine's forward (0, 0, 1)
        // becomes (0, 0, -1).
        ALfloat orientation[6] = {forward.x, forward.y, -forward.z, up.x, up.y, -up.z};
        alListenerfv(AL_ORIENTATION, orientation);
        alListenerf(AL_GAIN, gain);
    }

    bool hasDevice() const override { return true; }

private:
    // Remembers the id of the clip that filled the buffer, since the map key is only an address.
    struct Buffer {
        ObjectId clip;
        ALuint buffer = 0;
    };

    // Returns the clip's buffer, uploading the samples on first use, or 0 for an empty clip or a
    // failed upload. Start turns 0 into -1. Failures are not recorded, so the next Start tries
    // again.
    ALuint bufferFor(const AudioClip& clip) {
        auto it = buffers_.find(&clip);
        // A clip freed and another made at the same address must not reuse the old buffer.
        if (it != buffers_.end() && it->second.clip == clip.id()) return it->second.buffer;
        if (it != buffers_.end()) {
            alDeleteBuffers(1, &it->second.buffer);
            buffers_.erase(it);
        }
        if (clip.samples.empty()) return 0;
        ALuint buf = 0;
        alGetError();
        alGenBuffers(1, &buf);
        alBufferData(buf, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                     ALsizei(clip.samples.size() * sizeof(int16_t)), clip.frequency);
        // One check covers both calls, because OpenAL keeps the first error until it is read.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buf);
            return 0;
        }
        buffers_[&clip] = {clip.id(), buf};
        return buf;
    }

    // Runs at start and on every update, so both branches set the relative flag, position and
    // rolloff; a source can then switch between flat and positional while playing. OpenAL
    // positions mono buffers only, so a stereo clip is not placed in space.
    static void apply(ALuint src, const Voice& v) {
        alSourcef(src, AL_GAIN, v.gain);
        alSourcef(src, AL_PITCH, v.pitch);
        if (v.spatial) {
            alSourcei(src, AL_SOURCE_RELATIVE, AL_FALSE);
            alSource3f(src, AL_POSITION, v.position.x, v.position.y, -v.position.z);
            alSourcef(src, AL_REFERENCE_DISTANCE, v.minDistance);
            alSourcef(src, AL_MAX_DISTANCE, v.maxDistance);
            alSourcef(src, AL_ROLLOFF_FACTOR, 1.f);
        } else {
            // Flat sound: at the listener, whatever its pose.
            alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(src, AL_POSITION, 0, 0, 0);
            alSourcef(src, AL_ROLLOFF_FACTOR, 0.f);
        }
    }

    // Both handles are owned from construction on and released in the destructor.
    ALCdevice* device_;
    ALCcontext* context_;
    std::map<int, ALuint> voices_;
    std::map<const AudioClip*, Buffer> buffers_;
    int next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> MakeOpenAlBackend(std::string& why) {
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        why = "the default device did not open";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // Each failure path undoes what was opened so far, context before device. On success
        // ownership passes to the backend.
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        why = "no context on the default device";
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace engine
