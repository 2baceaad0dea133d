#pragma once
// The story's music panel at the top left of the adventure view: its eight
// visualiser bars follow the music's playback, so a golden picture with the
// panel in it leaves their area out of the comparison.
#include "support/golden_image.h"

namespace q7test {

// The bars, as they lean along their arc and at their full height.
inline constexpr GoldenRect kMusicPanelBars{90, 80, 230, 125};

}  // namespace q7test
