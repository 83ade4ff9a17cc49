#pragma once
// The report of an autoplay run: one record per level played, sent to the event stream as it
// ends (kind "autoplay") and printed as a table at the end.

#include <string>
#include <vector>

namespace autoplay {

struct LevelRecord {
    int mode = 0;
    int level = 0;
    std::string result;      ///< "won", "lost", "timeout", "locked", "no bot"
    std::string note;        ///< why, for anything but a win
    double gameSeconds = 0;  ///< game time in the level
    double realSeconds = 0;  ///< the run's clock in the level (deterministic headless)
    double wallSeconds = 0;  ///< the machine's clock (table only: it differs run to run)
    long frames = 0;
    int kills = 0;
    int shots = -1, hits = -1;  ///< -1: not counted by the mode's bot
    float damageTaken = -1;
    int healthOffers = 0;
};

/// Sends the record to the event stream (every field but the wall-clock seconds).
void EmitRecord(const LevelRecord& r);
/// The table of records, one row each, with a header and a total line.
std::string Table(const std::vector<LevelRecord>& records);

}  // namespace autoplay
