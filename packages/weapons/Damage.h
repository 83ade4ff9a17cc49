#pragma once
// Damage by message: what a shot or an explosion carries, and its delivery as "ApplyDamage" to
// every component of the struck object.

#include <any>

#include "engine/core/SceneObject.h"

namespace weapons {

/// What one hit does. `Owner` is the object credited with it (normally the root object of the
/// firing tank); it may be unset or already destroyed.
struct DamagePack {
    int Damage = 0;                          ///< hit points taken away
    engine::Ref<engine::SceneObject> Owner;  ///< who fired it
};

/// Reads an "ApplyDamage" argument: a DamagePack, or a plain number of points with no owner
/// (float, double or int; a fraction rounds to the nearest point). False for anything else.
bool ReadDamage(const std::any& arg, DamagePack& out);

/// Sends "ApplyDamage" with `pack` to every component of `target`; objects that take no damage
/// (ground, walls) simply have no receiver. Nothing happens for a missing target.
void DeliverDamage(engine::SceneObject* target, const DamagePack& pack);

}  // namespace weapons
