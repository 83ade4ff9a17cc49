/*
 * Turns the positions of tagged objects into points of a unit disc and draws them as flat-coloured
 * shapes. Each frame Radar::Scan works in the ground plane with the player as origin, and its
 * result replaces the display's blip list. RadarDisplay::Populate scales that list to the
 * rectangle it is given, so the scan needs to know nothing of the display's size.
 */
#include "packages/tankkit/Radar.h"

#include <cmath>

namespace tankkit {

namespace {
constexpr int kDiscSegments = 32;

void AddQuad(std::vector<engine::UiPrimitive>& out, engine::Vector2 c, float half, engine::Color color) {
    engine::UiPrimitive q;
    q.points = {{c.x - half, c.y - half}, {c.x - half, c.y + half}, {c.x + half, c.y + half}, {c.x + half, c.y - half}};
    q.uvs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    q.color = color;
    out.push_back(std::move(q));
}
}  // namespace

void RadarDisplay::Describe(engine::Describer<RadarDisplay>& d) {
    d.Field("BlipColor", &RadarDisplay::BlipColor)
        .Field("PlayerColor", &RadarDisplay::PlayerColor)
        .Field("RingColor", &RadarDisplay::RingColor)
        .Field("BlipSize", &RadarDisplay::BlipSize);
}

void RadarDisplay::AppendDrawState(engine::UiState& s) const {
    s.Add(BlipColor);
    s.Add(PlayerColor);
    s.Add(RingColor);
    s.Add(BlipSize);
    // The length goes in ahead of the positions, so a blip added or lost also changes the state.
    s.Add(blips.size());
    for (const engine::Vector2& b : blips) s.Add(b);
}

void RadarDisplay::Populate(const engine::Rect& rect, float, std::vector<engine::UiPrimitive>& out) const {
    if (rect.width <= 0 || rect.height <= 0) return;
    const engine::Vector2 c = rect.center();
    const float r = std::min(rect.width, rect.height) * 0.5f;
    engine::UiPrimitive disc;
    disc.fan = true;
    disc.color = color;
    disc.points.push_back(c);
    disc.uvs.push_back({0.5f, 0.5f});
    // The last step repeats the first rim point to close the fan: 33 rim points for 32 segments.
    for (int i = 0; i <= kDiscSegments; ++i) {
        float a = float(i) / kDiscSegments * 6.2831853f;
        disc.points.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
        disc.uvs.push_back({0.5f, 0.5f});
    }
    out.push_back(std::move(disc));
    // The two axes of the scope.
    AddQuad(out, c, 1, RingColor);
    engine::UiPrimitive h, v;
    for (auto* line : {&h, &v}) line->color = RingColor;
    h.points = {{c.x - r, c.y - 0.5f}, {c.x - r, c.y + 0.5f}, {c.x + r, c.y + 0.5f}, {c.x + r, c.y - 0.5f}};
    v.points = {{c.x - 0.5f, c.y - r}, {c.x - 0.5f, c.y + r}, {c.x + 0.5f, c.y + r}, {c.x + 0.5f, c.y - r}};
    h.uvs = v.uvs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    out.push_back(std::move(h));
    out.push_back(std::move(v));
    AddQuad(out, c, BlipSize * 0.6f, PlayerColor);
    // r stretches the unit disc to the rim: with r 50, a blip at (0, 0.5) lands 25 units from the
    // centre.
    for (const engine::Vector2& b : blips) AddQuad(out, c + b * r, BlipSize * 0.5f, BlipColor);
}

void Radar::Describe(engine::Describer<Radar>& d) {
    d.Field("Player", &Radar::Player)
        .Field("EnemyTag", &Radar::EnemyTag)
        .Field("Range", &Radar::Range)
        .Field("Display", &Radar::Display);
}

Radar::Radar() { EnemyTag = {"Enemy"}; }

std::vector<engine::Vector2> Radar::Scan() const {
    std::vector<engine::Vector2> out;
    if (!Player || Range <= 0) return out;
    engine::Transform* p = Player->transform();
    const engine::Vector3 centre = p->position();
    // The player's heading points up on the display.
    engine::Vector3 fwd = p->forward();
    engine::Vector2 ahead = engine::Vector2(fwd.x, fwd.z);
    float len = std::sqrt(ahead.x * ahead.x + ahead.y * ahead.y);
    // A player pointing straight up or down has no heading on the ground; world z stands in.
    ahead = len > 1e-4f ? ahead / len : engine::Vector2(0, 1);
    // The heading turned a quarter to the right: (0, 1) gives (1, 0).
    const engine::Vector2 right(ahead.y, -ahead.x);
    for (const std::string& tag : EnemyTag)
        for (engine::SceneObject* go : engine::SceneObject::AllWithTag(tag)) {
            if (go == Player.get()) continue;
            engine::Vector3 rel = go->transform()->position() - centre;
            engine::Vector2 flat(rel.x, rel.z);
            // Compares squares to spare a root; height plays no part.
            if (flat.x * flat.x + flat.y * flat.y > Range * Range) continue;
            // Projects onto the player's axes: facing +x with Range 80, an object 40 m along +x
            // gives (0, 0.5).
            out.push_back(engine::Vector2(flat.x * right.x + flat.y * right.y, flat.x * ahead.x + flat.y * ahead.y) /
                          Range);
        }
    return out;
}

void Radar::OnFrame() {
    // Without a player the scan is empty, which clears the display.
    if (Display) Display->blips = Scan();
}

}  // namespace tankkit
