#pragma once
// The story's screen layout ("wkScreenMode"): how many views the trial's
// courtroom is shown in (0 one, 1-2 two, 3-4 three) and the view targets and
// cameras that go with it.
#include <cstdint>

// The view targets and cameras of layout `value`; a value outside 0-4
// changes nothing.
void WrdApplyScreenMode(int32_t value);
