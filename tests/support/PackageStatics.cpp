// The packages' process-wide state, back to its start before and after every test of a suite
// that links the packages (engine state needs nothing: it belongs to the run).
#include "packages/analytics/AnalyticsSdk.h"
#include "support/LogWatch.h"

namespace {
const test_support::RunReset kPackages([] { analytics::Sdk::Reset(); });
}  // namespace
