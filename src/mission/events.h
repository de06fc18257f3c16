// The event scripts that move world models.
#pragma once

// Level start: compiles the level's event script; empties the event list.
void CompileEventScript();
void ResetEventScripts();
// Per tick: runs or triggers the events.
void UpdateEventScripts();
// Per frame: the events' models.
void DrawEventModels();
// Game end: frees the events.
void FreeEventScripts();
// Empty hooks.
void InitEventHook();
void DrawEventHook();
