// The game's sounds, synthesised: filtered noise bursts with envelopes for shots and explosions,
// plucked and padded chords for the music. Mono, 22050 Hz; deterministic.

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/audio/Audio.h"

namespace engine {

namespace {

// Every clip is built and stored at this one rate; make, at, mix and finish all rely on it to turn
// seconds into sample counts and back.
constexpr int kRate = 22050;
constexpr float kTau = 2 * std::numbers::pi_v<float>;

/// A repeatable noise source (the game's random numbers stay untouched).
struct Noise {
    // The state wraps modulo 2^32. Its top 24 bits, which a float holds exactly, are divided by
    // 2^23 to give 0 to just under 2, then shifted down by 1, so a state of 2^31 yields 0.
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed) {}
    float operator()() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 23) - 1.f;  // -1..1
    }
};

/// One-pole low-pass: `cutoff` in Hz.
struct LowPass {
    float a, y = 0;
    // Each call moves y the fraction a of the way towards the input: a cutoff of 2600 Hz gives a
    // of about 0.52, 90 Hz only about 0.025. The filter remembers y, so it must be fed once per
    // sample, in order.
    explicit LowPass(float cutoff) : a(1 - std::exp(-kTau * cutoff / kRate)) {}
    float operator()(float x) { return y += a * (x - y); }
};

using Buffer = std::vector<float>;

Buffer make(float seconds) { return Buffer(std::size_t(seconds * kRate), 0.f); }
float at(std::size_t i) { return float(i) / kRate; }

/// Adds `fn(t)` from `start` seconds for `seconds` (to the end when 0).
void mix(Buffer& b, float start, float seconds, const std::function<float(float)>& fn) {
    // fn gets the time since this sound's own start, not since the start of the buffer. Sounds add
    // up where they overlap, and whatever would run past the end of the buffer is cut off.
    std::size_t from = std::size_t(start * kRate);
    std::size_t to = seconds > 0 ? std::min(b.size(), from + std::size_t(seconds * kRate)) : b.size();
    for (std::size_t i = from; i < to; ++i) b[i] += fn(at(i - from));
}

// Twelve semitones double the frequency: 0 gives 440 Hz, 12 gives 880 Hz and -9 about 261.6 Hz.
float note(int semitonesFromA4) { return 440.f * std::pow(2.f, float(semitonesFromA4) / 12.f); }

/// A plucked string: a few harmonics with a fast decay and a soft attack.
float pluck(float t, float freq, float decay) {
    // The first factor rises from 0 to about 0.95 in 10 ms, so a note starts without a click; the
    // second then takes over, falling to 1/e after 1/decay seconds.
    float env = (1 - std::exp(-t * 300)) * std::exp(-t * decay);
    return env *
           (std::sin(kTau * freq * t) + 0.35f * std::sin(kTau * 2 * freq * t) + 0.12f * std::sin(kTau * 3 * freq * t));
}

/// A soft pad voice for `seconds`, fading in and out.
float pad(float t, float freq, float seconds) {
    // The level climbs for 0.25 s and falls over the last 0.3 s, so a 2 s pad is at full level
    // from 0.25 to 1.7 s. The max keeps the level at 0, not negative, once t passes the end.
    float env = std::min(1.f, t / 0.25f) * std::min(1.f, std::max(0.f, seconds - t) / 0.3f);
    float vib = 1 + 0.003f * std::sin(kTau * 5 * t);
    return env * (std::sin(kTau * freq * vib * t) + 0.2f * std::sin(kTau * 2 * freq * t));
}

// Scales the whole buffer so that its loudest sample lands on peak, which means the gains inside a
// sound only set its balance. A silent or empty buffer has no peak to divide by and gets a factor
// of 0.
std::unique_ptr<AudioClip> finish(Buffer b, float peak = 0.8f) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    float k = m > 0 ? peak / m : 0;
    auto clip = std::make_unique<AudioClip>();
    clip->channels = 1;
    clip->frequency = kRate;
    clip->samples.resize(b.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        clip->samples[i] = int16_t(std::lround(std::clamp(b[i] * k, -1.f, 1.f) * 32767.f));
    return clip;
}

// ---- effects ----

Buffer gunshot(float seconds, float decay, float cutoff, float thump, uint32_t seed) {
    Buffer b = make(seconds);
    Noise n(seed);
    LowPass lp(cutoff);
    // The lambda holds n and lp by reference, and their state moves on with each sample, so the
    // result depends on mix calling it in time order. The seed alone decides the noise, and so
    // tells otherwise equal shots apart.
    mix(b, 0, 0, [&](float t) {
        float crack = t < 0.004f ? n() : 0.f;
        float body = lp(n()) * std::exp(-t * decay) * 1.6f;
        // f slides from thump to half of it in 80 ms and then stays there: 140 to 70 for the plain
        // shot.
        float f = thump * (1 - 0.5f * std::min(1.f, t / 0.08f));  // falling pitch
        float boom = std::sin(kTau * f * t) * std::exp(-t * 22) * 0.9f;
        return crack + body + boom;
    });
    return b;
}

Buffer explosion() {
    Buffer b = make(2.2f);
    Noise n(7);
    LowPass lp(500), rumble(90);
    mix(b, 0, 0, [&](float t) {
        float env = std::min(1.f, t / 0.01f) * std::exp(-t * 2.0f);
        // The two noise draws stand in separate statements because C++ leaves the order of
        // operands open, and swapping them would change the sound. The 90 Hz filter leaves the
        // noise at about a ninth of its level, which the factor 6 largely makes up for.
        float brown = rumble(n()) * 6;
        float crackle = lp(n()) * std::exp(-t * 5);
        // The low tone has its own decay and is added outside env, so the 10 ms attack doesn't
        // soften it.
        float low = std::sin(kTau * (48 - 12 * std::min(t, 1.f)) * t) * std::exp(-t * 3);
        return env * (brown + 1.4f * crackle) + 0.8f * low;
    });
    return b;
}

Buffer click() {
    Buffer b = make(0.06f);
    Noise n(3);
    // At the end of the 0.06 s the envelope is down to about 0.001, so cutting it there is not
    // heard.
    mix(b, 0, 0, [&](float t) { return std::exp(-t * 110) * (std::sin(kTau * 1900 * t) + 0.3f * n()); });
    return b;
}

Buffer engineHum() {
    // One second that loops seamlessly: every partial and the throb make whole cycles in it.
    Buffer b = make(1.f);
    // Keep every frequency here a whole number of hertz: 55.5 would end the second half a cycle
    // off and click at the loop. The fixed phase offsets do no harm, as they are the same at both
    // ends.
    mix(b, 0, 0, [&](float t) {
        float throb = 0.75f + 0.25f * std::sin(kTau * 8 * t);
        float v = std::sin(kTau * 55 * t) + 0.6f * std::sin(kTau * 110 * t + 0.5f) +
                  0.35f * std::sin(kTau * 165 * t + 1.1f) + 0.2f * std::sin(kTau * 220 * t + 2.f) +
                  0.12f * std::sin(kTau * 330 * t);
        return throb * v;
    });
    return b;
}

Buffer footstep() {
    Buffer b = make(0.16f);
    Noise n(11);
    LowPass lp(900);
    mix(b, 0, 0, [&](float t) { return std::exp(-t * 38) * (lp(n()) * 2.5f + 0.7f * std::sin(kTau * 85 * t)); });
    return b;
}

Buffer reload() {
    Buffer b = make(0.7f);
    Noise n(5);
    // Both clacks draw on the same n, so the second goes on with fresh noise instead of repeating
    // the first.
    for (float start : {0.f, 0.38f})
        mix(b, start, 0.2f, [&](float t) {
            float env = std::exp(-t * 60);
            return env * (0.6f * n() + std::sin(kTau * 3100 * t) * 0.8f + std::sin(kTau * 1250 * t) * 0.5f);
        });
    mix(b, 0.12f, 0.2f, [&](float t) { return 0.3f * std::exp(-t * 25) * n(); });  // the slide
    return b;
}

// ---- music ----

/// Chords as semitones from A4: a four-bar loop, each bar `bar` seconds.
Buffer song(const std::vector<std::vector<int>>& chords, float bar, bool battle) {
    // Four bars of 2 s make an 8 s buffer.
    const float len = bar * float(chords.size());
    Buffer b = make(len);
    Noise n(21);
    const float beat = bar / 4;
    for (std::size_t c = 0; c < chords.size(); ++c) {
        // A chord needs at least one note, since its size is a divisor below and its first note is
        // the bass root.
        const auto& ch = chords[c];
        float t0 = bar * float(c);
        // Each pad is silent at both ends of its bar, so chords change, and the loop restarts,
        // without a jump in the pads.
        for (int v : ch) mix(b, t0, bar, [&, v](float t) { return (battle ? 0.12f : 0.22f) * pad(t, note(v), bar); });
        // Arpeggio in eighths over the chord, an octave up.
        for (int k = 0; k < 8; ++k) {
            // The notes cycle through the chord, and only the second half of the bar is raised:
            // {-9, -5, -2} plays -9, -5, -2, -9, 7, 10, 3, 7.
            int v = ch[std::size_t(k) % ch.size()] + (k >= 4 ? 12 : 0);
            // A note starts every half beat but sounds for a whole one, so neighbours overlap and
            // the eighth rings into the next bar; in the last bar mix cuts it at the buffer's end.
            mix(b, t0 + beat / 2 * float(k), beat,
                [&, v](float t) { return 0.28f * pluck(t, note(v), battle ? 9.f : 5.f); });
        }
        // Bass: the root two octaves down, on beats (every eighth when fighting).
        int steps = battle ? 8 : 4;
        for (int k = 0; k < steps; ++k) {
            float dur = bar / float(steps);
            mix(b, t0 + dur * float(k), dur, [&](float t) {
                float env = std::min(1.f, t / 0.01f) * std::exp(-t * (battle ? 7.f : 3.f));
                // For a root of -9 this is note(-33), about 65 Hz.
                float f = note(ch[0] - 24);
                return 0.45f * env * (std::sin(kTau * f * t) + (battle ? 0.3f * std::sin(kTau * 3 * f * t) : 0.f));
            });
        }
        if (battle)
            for (int k = 0; k < 4; ++k) {
                // Kicks fall on the first and third beats, snares on the second and fourth.
                float when = t0 + beat * float(k);
                if (k % 2 == 0)  // kick
                    mix(b, when, 0.25f,
                        [&](float t) { return 0.8f * std::exp(-t * 18) * std::sin(kTau * (110 - 200 * t) * t); });
                else  // snare
                    mix(b, when, 0.2f, [&](float t) {
                        return 0.35f * std::exp(-t * 22) * n() + 0.2f * std::exp(-t * 30) * std::sin(kTau * 190 * t);
                    });
            }
    }
    return b;
}

Buffer jingle(const std::vector<int>& melody, float step, float hold, float decay, float vibrato) {
    // The last note starts one step before the melody's end and lasts hold + step, so it finishes
    // exactly with the buffer: four notes of 0.14 s and a hold of 0.9 s make 1.46 s.
    Buffer b = make(step * float(melody.size()) + hold);
    for (std::size_t i = 0; i < melody.size(); ++i) {
        bool last = i + 1 == melody.size();
        float f = note(melody[i]);
        // Earlier notes ring half a step into the next one. The last decays at 40% of the rate
        // over a pad that fades to nothing at the end.
        mix(b, step * float(i), last ? hold + step : step * 1.5f, [&, f, last](float t) {
            float v = 1 + vibrato * std::sin(kTau * 5.5f * t);
            return pluck(t, f * v, last ? decay * 0.4f : decay) + (last ? 0.3f * pad(t, f, hold + step) : 0.f);
        });
    }
    return b;
}

}  // namespace

const std::vector<std::string>& AudioClip::GeneratedNames() {
    // This list is kept by hand next to the branches of Generate; a new sound has to be added in
    // both places.
    static const std::vector<std::string> names{"shot",         "sniper_shot", "explosion", "click",
                                                "engine_hum",   "footstep",    "reload",    "menu_music",
                                                "battle_music", "win",         "fail",      "denied"};
    return names;
}

// Synthesises the clip anew on every call and hands it to the caller; an unknown name gives null.
// As finish levels each sound to its peak, the peak passed here sets how loud clips are against
// each other.
std::unique_ptr<AudioClip> AudioClip::Generate(const std::string& name) {
    // Semitones from A4: C4 -9, D4 -7, E4 -5, F4 -4, G4 -2, A4 0, C5 3, E5 7, G5 10.
    if (name == "shot") return finish(gunshot(0.45f, 16, 2600, 140, 1));
    if (name == "sniper_shot") {
        Buffer b = gunshot(1.2f, 7, 1800, 90, 2);
        Buffer echo = gunshot(0.9f, 9, 700, 70, 9);
        // The echo is a duller, quieter second shot, 0.28 s late. Its index is worked back from a
        // time, so the min keeps a rounded value inside the buffer.
        mix(b, 0.28f, 0.9f, [&](float t) { return 0.35f * echo[std::min(echo.size() - 1, std::size_t(t * kRate))]; });
        return finish(b);
    }
    if (name == "explosion") return finish(explosion(), 0.9f);
    if (name == "click") return finish(click(), 0.6f);
    if (name == "engine_hum") return finish(engineHum(), 0.6f);
    if (name == "footstep") return finish(footstep(), 0.5f);
    if (name == "reload") return finish(reload(), 0.6f);
    if (name == "menu_music")  // C - Am - F - G, calm
        return finish(song({{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}}, 2.f, false), 0.6f);
    if (name == "battle_music")  // Am - F - C - G, driving
        return finish(song({{-12, -9, -5}, {-16, -12, -9}, {-9, -5, -2}, {-14, -10, -7}}, 1.6f, true), 0.65f);
    if (name == "win") return finish(jingle({-9, -5, -2, 3}, 0.14f, 0.9f, 6, 0));
    if (name == "fail") return finish(jingle({-2, -3, -4, -5}, 0.32f, 0.8f, 4, 0.006f));
    if (name == "denied") return finish(jingle({-17, -21}, 0.09f, 0.12f, 16, 0), 0.5f);  // a short low "no"
    return nullptr;
}

}  // namespace engine
