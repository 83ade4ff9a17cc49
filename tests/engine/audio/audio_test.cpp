/*
 * Plays silent clips of known length on a speaker object, steps frames and checks the playing
 * state and position against the frame count, then checks the samples of generated, cached and WAV
 * clips. The fixture's tests run once per audio output, so the version without a device has to
 * keep the same time as the one with a null device. The expected values count sixty frames to a
 * second. The clip tests need no runtime and go through the shared asset registry.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/audio/Audio.h"
#include "engine/core/Codec.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

/// A clip of `seconds` of silence.
AudioClip* makeClip(const std::string& name, float seconds) {
    // The registry takes the clip over; callers get a plain pointer and must not delete it. A
    // quarter second at the clip's own frequency gives a quarter of that many zero samples, with
    // any fraction cut off.
    auto c = std::make_unique<AudioClip>();
    c->samples.assign(std::size_t(seconds * c->frequency), 0);
    return static_cast<AudioClip*>(Assets::Add(typeid(AudioClip), name, std::move(c)));
}

class AudioTest : public ::testing::TestWithParam<AudioOutput> {
protected:
    void SetUp() override {
        // OpenAL Soft's null driver: the real device path without sound hardware.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // The variable above has to be set first, because OpenAL Soft reads it when it starts up.
        rt.AddSubsystem(std::make_unique<AudioSystem>(GetParam()));
        rt.NewEmptyScene();
        SceneObject* cam = SceneObject::Create("Camera");
        cam->Add<AudioListener>();
        speaker = SceneObject::Create("Speaker");
        source = speaker->Add<AudioSource>();
        source->clip = makeClip("one_second", 1.f);
    }
    Log::Capture cap;  // first: nothing below may print an error
    // Destroyed before the capture, so messages logged while the run ends are still caught.
    Runtime rt;
    SceneObject* speaker = nullptr;
    AudioSource* source = nullptr;
};

}  // namespace

TEST_P(AudioTest, IsPlayingTracksTheClipOnRealTime) {
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    rt.RunFrames(30);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-3);

    Clock::scale = 0;  // game pause: sound plays on
    // These 30 frames and the 30 before them add up to the clip's full second, so it ends although
    // game time stands still.
    rt.RunFrames(30);
    EXPECT_FALSE(source->isPlaying());
    Clock::scale = 1;

    source->loop = true;
    source->Play();
    // 150 frames are 2.5 seconds: two full passes of the one-second clip, then half of a third.
    rt.RunFrames(150);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-3);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(cap.errors.empty());
}

TEST_P(AudioTest, ListenerPauseHoldsTimeAndSourcePauseStopsIsPlaying) {
    source->Play();
    rt.RunFrames(11);
    AudioListener::pause = true;
    // 100 frames would outlast the clip if the pause did not hold it at frame 11.
    rt.RunFrames(100);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 11.f / 60, 1e-3);
    AudioListener::pause = false;
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    rt.RunFrames(100);
    source->UnPause();
    EXPECT_NEAR(source->time(), 11.f / 60, 1e-3);
    // 11 frames were played before the pauses, so 60 more pass the clip's end at frame 60.
    rt.RunFrames(60);
    EXPECT_FALSE(source->isPlaying());
}

TEST_P(AudioTest, OneShotsPlayOverTheClipAndCount) {
    AudioClip* blip = makeClip("blip", 0.25f);
    source->PlayOneShot(blip, 0.5f);
    EXPECT_TRUE(source->isPlaying());
    // A quarter second is 15 frames; the sixteenth steps past the end.
    rt.RunFrames(16);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.f);  // the clip itself never started
}

TEST_P(AudioTest, PlayOnAwakeStartsWhenEnabledAndDisablingStops) {
    SceneObject* other = SceneObject::Create("Music");
    // Inactive while it is built, so the source already has its clip when activation starts it.
    other->Activate(false);
    auto* music = other->Add<AudioSource>();
    music->clip = makeClip("tune", 2.f);
    EXPECT_FALSE(music->isPlaying());
    other->Activate(true);
    EXPECT_TRUE(music->isPlaying());
    music->SetEnabled(false);
    EXPECT_FALSE(music->isPlaying());
    Object::Destroy(speaker);
    // The source is played after its object was marked for destruction; the frames that follow
    // must remove it without logging an error.
    source->Play();
    rt.RunFrames(2);
    EXPECT_TRUE(cap.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Outputs, AudioTest, ::testing::Values(AudioOutput::None, AudioOutput::Device),
                         [](const auto& p) { return p.param == AudioOutput::None ? "Silent" : "OpenAlNullDevice"; });

TEST(AudioClips, GeneratedClipsAreFoundByNameAndAudible) {
    // With a folder that does not exist, only the generated clips can answer the lookups.
    InitAudioAssets("/nonexistent-content");
    for (const std::string& name : AudioClip::GeneratedNames()) {
        SCOPED_TRACE(name);
        AudioClip* c = Assets::Find<AudioClip>(name);
        ASSERT_NE(c, nullptr);
        // The prefixed name must give the same object, not a second copy.
        EXPECT_EQ(Assets::Find<AudioClip>("clip:" + name), c);
        EXPECT_GT(c->length(), 0.04f);
        EXPECT_LT(c->length(), 20.f);
        int peak = 0;
        double energy = 0;
        for (int16_t s : c->samples) {
            peak = std::max(peak, std::abs(int(s)));
            energy += double(s) * s;
        }
        EXPECT_GT(peak, 15000);
        // The root mean square shows sound throughout: one sample of 20000 among 10000 silent ones
        // passes the peak check but gives only 200 here.
        EXPECT_GT(std::sqrt(energy / double(c->samples.size())), 1000.0);  // not a lone spike
    }
    EXPECT_EQ(Assets::Find<AudioClip>("no_such_sound"), nullptr);
    // Loops meet themselves: the last sample leads smoothly into the first.
    for (const char* loop : {"engine_hum"}) {
        AudioClip* c = Assets::Find<AudioClip>(loop);
        EXPECT_LT(std::abs(int(c->samples.back()) - int(c->samples.front())), 2500) << loop;
    }
}

// Clips are synthesised once and read back from the cache the same, also after damage.
TEST(AudioClips, CachedClipsAreTheSynthesisedOnes) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("triad-clip-cache-" + std::to_string(::getpid()));
    setenv("TRIAD_CACHE_DIR", dir.c_str(), 1);
    for (const char* name : {"click", "engine_hum"}) {
        SCOPED_TRACE(name);
        const auto made = AudioClip::Generate(name);
        // Round 0 finds an empty cache, round 1 reads the stored entry, and round 2 meets one that
        // lost its last two bytes, the size of one sample.
        for (int round = 0; round < 3; ++round) {
            if (round == 2)  // a damaged entry
                for (auto& e : fs::recursive_directory_iterator(dir))
                    if (e.is_regular_file()) fs::resize_file(e.path(), fs::file_size(e.path()) - 2);
            const auto got = AudioClip::GenerateCached(name);
            ASSERT_NE(got, nullptr);
            EXPECT_EQ(got->samples, made->samples);
            EXPECT_EQ(got->channels, made->channels);
            EXPECT_EQ(got->frequency, made->frequency);
        }
        // Empties the cache so the next name also starts without an entry.
        fs::remove_all(dir);
    }
    EXPECT_EQ(AudioClip::GenerateCached("no_such_sound"), nullptr);
    unsetenv("TRIAD_CACHE_DIR");
}

TEST(AudioClips, WavFilesLoadAndBadOnesAreReported) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / "triad_audio_test";
    fs::create_directories(dir / "sounds");
    // The header takes format and bits as given, but the samples are written as 16-bit values
    // whatever it says. Numbers go out in the machine's byte order, which must be little-endian
    // for a valid WAV. 4000 stereo frames make 16000 data bytes, and at 8000 frames a second last
    // half a second.
    auto writeWav = [](const fs::path& p, uint16_t format, uint16_t channels, uint16_t bits, int frames) {
        std::ofstream o(p, std::ios::binary);
        auto u32 = [&](uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
        uint32_t data = uint32_t(frames * channels * 2);
        o.write("RIFF", 4), u32(36 + data), o.write("WAVE", 4);
        o.write("fmt ", 4), u32(16), u16(format), u16(channels), u32(8000), u32(8000 * channels * 2), u16(channels * 2),
            u16(bits);
        o.write("data", 4), u32(data);
        for (uint32_t i = 0; i < data / 2; ++i) u16(uint16_t(i * 100));
    };
    writeWav(dir / "sounds" / "shot.wav", 1, 2, 16, 4000);
    InitAudioAssets(dir);
    // Drops clips that are already loaded, so the lookup has to go to the folder.
    Assets::Clear();
    AudioClip* shot = Assets::Find<AudioClip>("shot");  // the file wins over the generated clip
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->channels, 2);
    EXPECT_FLOAT_EQ(shot->length(), 0.5f);

    struct Case {
        uint16_t format, channels, bits;
        const char* fragment;
    } cases[] = {{3, 1, 16, "only PCM"}, {1, 1, 8, "16-bit"}, {1, 6, 16, "mono or stereo"}};
    // Each case differs from a loadable header in one value, so the message can only come from
    // that check.
    for (const Case& c : cases) {
        writeWav(dir / "bad.wav", c.format, c.channels, c.bits, 10);
        try {
            AudioClip::LoadWav(dir / "bad.wav");
            ADD_FAILURE() << c.fragment;
        } catch (const DataError& e) {
            EXPECT_EQ(e.file(), (dir / "bad.wav").string());
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    std::ofstream(dir / "junk.wav") << "not a wave";
    EXPECT_THROW(AudioClip::LoadWav(dir / "junk.wav"), DataError);
    fs::remove_all(dir);
    Assets::Clear();
}
