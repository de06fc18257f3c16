// The view cones of FRUSTRUM.DAT and the span sets the drawer walks.
#include "world/map.h"

// not built yet
CellSpanTable FrustumSpans[CELL_SPAN_HEADINGS] = {};
CellSpanTable* CurrentCellSpans = nullptr;
CellSpanTable* ViewCellSpans = nullptr;
CellSpanTable* MirrorCellSpans = nullptr;
int32_t MirrorSpansReady = 0;

// not built yet
int32_t LoadFrustumTable() { return -1; }

// not built yet
void BuildViewCellSpans() {}

// not built yet
void BuildMirrorCellSpans(float) {}

// not built yet
void FreeMirrorCellSpans() {}
