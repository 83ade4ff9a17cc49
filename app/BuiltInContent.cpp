// Alone in its file so that only what calls it (tests, benchmarks) links the source tree's path.

#include "app/Wiring.h"

#ifndef TRIAD_CONTENT_DIR
#error "TRIAD_CONTENT_DIR names the content folder of the source tree (set by app/CMakeLists.txt)"
#endif

namespace triad {

ContentPaths ContentPaths::BuiltIn() { return {std::filesystem::path(TRIAD_CONTENT_DIR)}; }

}  // namespace triad
