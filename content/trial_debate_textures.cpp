#include "trial_debate_textures.h"

#include <cmath>

using sdf::Canvas;
using sdf::Color;

namespace {

// 480 x 60, shown at 1920 x 240: a dark band fading out at its long edges.
Canvas StartBand() {
  Canvas c(480, 60);
  c.Paint([](float, float y) {
    const float edge = 1.0f - std::fabs(y - 30.0f) / 30.0f;
    return Color{0.10f, 0.06f, 0.02f, 0.85f * std::sqrt(edge)};
  });
  return c;
}

}  // namespace

std::vector<TrialHudContainer> TrialDebateContainers() {
  std::vector<TrialHudContainer> out;
  out.push_back({"t_nonstop_start.srd", {{"band", StartBand()}}});
  out.push_back({"cutin_refute.srd", {{"band", StartBand()}}});
  out.push_back({"t_vekto_crack.srd", {{"band", StartBand()}}});
  out.push_back({"t_vekto_break.srd", {{"band", StartBand()}}});
  out.push_back({"t_hanron_start.srd", {{"band", StartBand()}}});
  return out;
}
