/*
 * Reads every clock from Runtime and stores none here; the running totals are returned as float,
 * whose steps widen as they grow, to about 0.008 s at 100000 s.
 */
#include "engine/core/Time.h"

#include "engine/core/Runtime.h"

namespace engine {

float Time::deltaTime() { return Runtime::Get().deltaTime(); }
float Time::smoothDeltaTime() { return Runtime::Get().smoothDeltaTime(); }
float Time::unscaledDeltaTime() { return Runtime::Get().unscaledDeltaTime(); }
float Time::time() { return float(Runtime::Get().time()); }
float Time::fixedTime() { return float(Runtime::Get().fixedTime()); }
float Time::realtimeSinceStartup() { return float(Runtime::Get().realTime()); }
long Time::frameCount() { return Runtime::Get().frameCount(); }
bool Time::inFixedTimeStep() { return Runtime::Get().inFixedStep(); }

}  // namespace engine
