#include "mission/events.h"

#include "world/models.h"

// not built yet
void CompileEventScript() {}

// not built yet
void ResetEventScripts() {}

// not built yet
void UpdateEventScripts() {}

// not built yet
void DrawEventModels() {}

// not built yet: the events themselves; the event models go last.
void FreeEventScripts() { FreeEventModels(); }

// not built yet
void InitEventHook() {}

// not built yet
void DrawEventHook() {}
