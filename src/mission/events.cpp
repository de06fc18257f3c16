#include "mission/events.h"

// not built yet
void CompileEventScript() {}

// not built yet
void ResetEventScripts() {}

// not built yet
void UpdateEventScripts() {}

// not built yet
void DrawEventModels() {}

// not built yet
void FreeEventScripts() {}

// not built yet
void InitEventHook() {}

// not built yet
void DrawEventHook() {}
