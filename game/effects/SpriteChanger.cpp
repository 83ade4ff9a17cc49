/*
 * Uses a flag flipped by each press to pick the picture shown.
 */
#include "game/effects/SpriteChanger.h"

namespace triad {

void SpriteChanger::Describe(engine::Describer<SpriteChanger>& d) {
    d.Field("button", &SpriteChanger::button)
        .Field("sprites", &SpriteChanger::sprites)
        .Field("clicked", &SpriteChanger::clicked)
        .Op("ChangeSprite", &SpriteChanger::ChangeSprite);
}

void SpriteChanger::OnFirstFrame() { clicked = false; }

void SpriteChanger::ChangeSprite() {
    clicked = !clicked;
    // The flag serves as the index, so sprites needs at least two entries.
    button->sprite = sprites[clicked ? 1 : 0];
}

}  // namespace triad
