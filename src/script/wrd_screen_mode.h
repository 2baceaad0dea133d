#pragma once
// The story's screen layout ("wkScreenMode"): how many views the trial's
// courtroom is shown in (0 one, 1-2 two, 3-4 three) and the view targets and
// cameras that go with it.
#include <cstdint>

// The whole screen as a camera quad (corners top-left, top-right,
// bottom-left, bottom-right; centred coordinates).
inline constexpr float kWrdFullScreenQuad[8] = {-960.0f, -544.0f, 960.0f, -544.0f, -960.0f, 544.0f, 960.0f, 544.0f};

// The view targets and cameras of layout `value`; a value outside 0-4
// changes nothing. Layout 0 also gives camera 0 the whole screen again and
// binds cameras 0-2 to views 0-2.
void WrdApplyScreenMode(int32_t value);
