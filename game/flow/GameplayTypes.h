#pragma once
// Registration of the gameplay controller's, the fades' and the cut scenes' component types.

namespace triad {

/// Registers GamePlayScript, FadeScript, CutScene, CheckLevelCompletion and LoadingFactsText by
/// name (idempotent).
void RegisterGameplayTypes();

}  // namespace triad
