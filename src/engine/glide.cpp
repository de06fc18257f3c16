#include "engine/glide.h"

#include <type_traits>

// --- the table ------------------------------------------------------------------
// Until a back end fills it, every entry does nothing and returns 0.

namespace {

template <typename R, typename... A>
R IdleCall(A...) {
  if constexpr (!std::is_void_v<R>) return R{};
}

template <typename R, typename... A>
constexpr void SetIdle(R (*&entry)(A...)) {
  entry = &IdleCall<R, A...>;
}

constexpr GlideCallTable IdleTable() {
  GlideCallTable table{};
#define SET_IDLE_ENTRY(name, ...) SetIdle(table.name);
  GLIDE_LIBRARY_CALL_LIST(SET_IDLE_ENTRY)
  GLIDE_DEPTH_VARIANT_LIST(SET_IDLE_ENTRY)
#undef SET_IDLE_ENTRY
  return table;
}

}  // namespace

constinit GlideCallTable GlideTable = IdleTable();

void ResetGlideTable() { GlideTable = IdleTable(); }
