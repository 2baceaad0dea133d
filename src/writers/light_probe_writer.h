#pragma once
// Light-probe sets (".lps"): a 16-byte header (word 4 the offset of the probe
// records, word 8 the offset of the tree, half-word 12 the probe count), the
// 208-byte probes (position x, y, z, w; then 16 spherical-harmonics
// coefficients for each of three channels) and a k-d tree of 20-byte nodes in
// depth-first order, root first. Inner nodes split the probes at a median on
// the axis of widest extent and hold no probe; each leaf holds one probe.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct LightProbeSource {
  float position[3];
  std::array<float, 48> sh;
};

// False with a reason for fewer than 4 probes, more than the 16-bit counts
// hold, or a position or coefficient that is not a finite number.
bool BuildLightProbeSet(const std::vector<LightProbeSource>& probes, std::vector<uint8_t>* out, std::string* error);
