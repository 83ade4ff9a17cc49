/*
 * Turns level records into two outputs: a JSON event for one level and a text table for a whole
 * run. Both take the mode's name from ModeName and drop an empty note, but they differ on figures
 * nobody counted: the table shows a dash where the event keeps the negative number.
 */
#include "game/autoplay/common/Report.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/Log.h"
#include "game/autoplay/common/ModeBot.h"

namespace autoplay {

const char* ModeName(int mode) {
    switch (mode) {
        case kSniper: return "sniper";
        case kInfantry: return "infantry";
        case kTank: return "tank";
        default: return "?";
    }
}

namespace {
// Three decimals: the stream stays readable and two runs of a seed still match bit for bit.
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }
// Zero stays "0", so a bot that counted no hits reads differently from one that did not count.
std::string Count(int v) { return v < 0 ? "-" : std::to_string(v); }
}  // namespace

void EmitRecord(const LevelRecord& r) {
    nlohmann::json j = {{"mode", ModeName(r.mode)},
                        {"level", r.level},
                        {"result", r.result},
                        {"gameSeconds", Round3(r.gameSeconds)},
                        {"realSeconds", Round3(r.realSeconds)},
                        {"frames", r.frames},
                        {"kills", r.kills},
                        {"shots", r.shots},
                        {"hits", r.hits},
                        {"damageTaken", Round3(r.damageTaken)},
                        {"healthOffers", r.healthOffers}};
    // The key is absent rather than empty, so a reader of the stream must not rely on it.
    if (!r.note.empty()) j["note"] = r.note;
    engine::EventLog::Emit("autoplay", std::move(j));
}

std::string Table(const std::vector<LevelRecord>& records) {
    // The widths here must match those of the row format below, or the columns drift apart.
    std::string out =
        fmt::format("{:<9} {:>5} {:<8} {:>9} {:>9} {:>9} {:>8} {:>5} {:>6} {:>5} {:>7} {:>6}\n", "mode", "level",
                    "result", "game s", "real s", "wall s", "fps", "kills", "shots", "hits", "damage", "health");
    int won = 0;
    double game = 0, wall = 0;
    long frames = 0;
    for (const LevelRecord& r : records) {
        // A level with no wall time shows 0 instead of dividing by zero.
        double fps = r.wallSeconds > 0 ? double(r.frames) / r.wallSeconds : 0;
        out += fmt::format("{:<9} {:>5} {:<8} {:>9.1f} {:>9.1f} {:>9.1f} {:>8.0f} {:>5} {:>6} {:>5} {:>7} {:>6}",
                           ModeName(r.mode), r.level, r.result, r.gameSeconds, r.realSeconds, r.wallSeconds, fps,
                           r.kills, Count(r.shots), Count(r.hits),
                           r.damageTaken < 0 ? std::string("-") : fmt::format("{:.0f}", r.damageTaken), r.healthOffers);
        // Goes after the last column, so a note of any length leaves the alignment alone.
        if (!r.note.empty()) out += "  " + r.note;
        out += '\n';
        won += r.result == "won";
        game += r.gameSeconds;
        wall += r.wallSeconds;
        frames += r.frames;
    }
    // The rate is total frames over total time, not the mean of the rows: 600 frames in 1 s and
    // 600 in 3 s give 300, not 400.
    out += fmt::format("{} of {} levels won; {:.0f} game seconds in {:.1f} wall seconds ({:.0f} frames a second)\n",
                       won, records.size(), game, wall, wall > 0 ? double(frames) / wall : 0.0);
    return out;
}

}  // namespace autoplay
