/*
 * Forwards each clock reading to the Runtime and keeps no time of its own.
 */
#include "engine/core/Clock.h"

#include "engine/core/Runtime.h"

namespace engine {

float Clock::frameTime() { return Runtime::Get().frameTime(); }
float Clock::smoothFrameTime() { return Runtime::Get().smoothFrameTime(); }
float Clock::realFrameTime() { return Runtime::Get().realFrameTime(); }
// A float has limited precision: beyond 8192 s, neighbouring values are about 1 ms apart, so short
// intervals taken from it get coarse.
float Clock::gameTime() { return float(Runtime::Get().time()); }
float Clock::stepGameTime() { return float(Runtime::Get().fixedTime()); }
float Clock::realTime() { return float(Runtime::Get().realTime()); }
long Clock::frameCount() { return Runtime::Get().frameCount(); }
bool Clock::inPhysicsStep() { return Runtime::Get().inFixedStep(); }

}  // namespace engine
