#pragma once
// Global settings for the ACF tests and the acf_file_fuzz seeds: a description
// using every table, our writer's file of it, a DSP effect table laid out by
// hand. Checks are GoogleTest expectations.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>
#include "writers/acf_writer.h"
#include "writers/utf_writer.h"

namespace acf_fixture {

using Bytes = std::vector<uint8_t>;

inline AcfWriterDescription AcfSample() {
  AcfWriterDescription d;
  d.name = "BriselQ7";
  d.categories = {{30, "voice", 1}, {10, "bgm", 0}, {20, "se", 0}, {40, "jingle", 2}};
  d.selectors = {{"weather", {"sun", "rain", "snow"}}, {"area", {"inside", "outside"}}};
  d.game_variables = {{3, "speed", 0.25f}, {1, "depth", 1.0f}, {7, "mood", -2.0f}};
  d.voice_limit_groups = {{"voices", 4}, {"footsteps", 2}};
  d.global_aisacs = {"fade", "lowpass"};
  d.aisac_controls = {"Any", "Distance"};
  d.dsp_setting.name = "DspBusSetting_0";
  d.dsp_setting.buses = {{"MasterOut", {1.0f, 0, 0, 0}}, {"BusReverb", {0.5f, 0, 0, 0}}, {"Aux", {0.25f, 0, 0, 0}}};
  d.dsp_setting.snapshots = {"night", "day"};
  return d;
}

inline Bytes WriteAcf(const AcfWriterDescription& d) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(AcfWrite(d, &out, &error)) << error;
  return out;
}

// A DSP effect table built by hand: code, parameter block, work offset.
inline Bytes EffectTable(const std::vector<std::pair<uint8_t, uint32_t>>& effects, uint16_t columns) {
  UtfWriter table("effects");
  table.AddColumn(nullptr, kUtfUint8);
  table.AddColumn(nullptr, kUtfVLData);
  if (columns >= 3) table.AddColumn(nullptr, kUtfUint16);
  for (const auto& [code, size] : effects) {
    const uint32_t row = table.AddRow();
    table.SetUint(row, 0, code);
    table.SetData(row, 1, Bytes(size, 0x11));
  }
  Bytes out;
  EXPECT_TRUE(table.Build(&out));
  return out;
}

}  // namespace acf_fixture
