// An ability effect's file written from a description with its samplers and
// pattern keys, read back by the effect's own set-up: each phase material
// finds its textures by "COLORMAP0", "TRANSPARENCYMAP0", ..., its end time is
// the last pattern key of its samplers, and playing the effect steps the
// pictures the game model would bind. Descriptions the writer must refuse
// name what is wrong.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/kt2_model.h"
#include "model/kt2_model_items.h"
#include "model/model_test_support.h"
#include "model_components/ability_effect.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "resource/resource_item.h"
#include "writers/model_description.h"

namespace {

using Op::AbilityEffect;
using Op::AbilityEffectTextureSet;

// Set 0 of an ice effect: the in phase's mask grows over three pictures in
// 20 frames, the loop holds a full mask for 30, the out phase shrinks it
// again over 16. Set 3 has only a loop (no keys: it ends at once).
const char* const kEffect = R"(material m_in0 color 1 1 1
sampler m_in0 COLORMAP0 color 0.75 0.9 1.0
sampler m_in0 TRANSPARENCYMAP0 texture mask1.png mask2.png mask3.png
material m_loop0 color 1 1 1
sampler m_loop0 COLORMAP0 color 0.7 0.85 1.0
sampler m_loop0 TRANSPARENCYMAP0 color 1 1 1
sampler m_loop0 NORMALMAP0 color 0.5 0.5 1
material m_out0 color 1 1 1
sampler m_out0 TRANSPARENCYMAP0 texture mask3.png mask2.png mask1.png
material m_loop3 color 1 1 1
sampler m_loop3 INCANDESCENCEMAP0 color 1 0.4 0.1
mesh a box 1 1 1 material m_in0
mesh b box 1 1 1 material m_loop0
mesh c box 1 1 1 material m_out0
mesh d box 1 1 1 material m_loop3
node root
node a parent root mesh a
node b parent root mesh b
node c parent root mesh c
node d parent root mesh d
animation 40
pattern m_in0 TRANSPARENCYMAP0 0 0
pattern m_in0 TRANSPARENCYMAP0 10 1
pattern m_in0 TRANSPARENCYMAP0 20 2
pattern m_loop0 COLORMAP0 0 0
pattern m_loop0 COLORMAP0 30 0
pattern m_out0 TRANSPARENCYMAP0 0 0
pattern m_out0 TRANSPARENCYMAP0 8 1
pattern m_out0 TRANSPARENCYMAP0 16 2
)";

// "maskN.png": an 8 x 8 grey of N x 80.
bool Masks(const std::string& path, uint32_t* width, uint32_t* height, std::vector<uint8_t>* rgba, std::string* error) {
  const size_t at = path.find("mask");
  if (at == std::string::npos || path.size() < at + 5) {
    *error = "no such picture";
    return false;
  }
  const uint8_t grey = uint8_t((path[at + 4] - '0') * 80);
  *width = *height = 8;
  rgba->assign(8 * 8 * 4, grey);
  return true;
}

std::unique_ptr<q7test::LoadedModelFile> Load(const std::string& text) { return q7test::LoadModelDescription(text, Masks); }

std::string Name(const Kt2ResourceItem* item) {
  return item != nullptr && item->GetName() != nullptr ? item->GetName() : "(none)";
}

std::string InfoName(const Kt2ModelTextureInfo* info) {
  return info != nullptr ? Name(info->GetResource()) : "(none)";
}

TEST(AbilityEffectFileTest, PhaseMaterialsFindTheirSamplersAndEndTimes) {
  auto file = Load(kEffect);
  ASSERT_NE(file, nullptr);
  AbilityEffect effect(Op::kAbilityEffectIce);
  ASSERT_TRUE(effect.SetUp(&file->file));
  const struct {
    int32_t set, phase;
    float end;
    // The texture information per type (colour, transparency, ambient, normal, reflect, incandescence).
    const char* infos[6];
    uint32_t transparency_pictures;
  } cases[] = {
      {0, AbilityEffectTextureSet::kIn, 20.0f,
       {"m_in0_COLORMAP0", "m_in0_TRANSPARENCYMAP0", "(none)", "(none)", "(none)", "(none)"}, 3},
      {0, AbilityEffectTextureSet::kLoop, 30.0f,
       {"m_loop0_COLORMAP0", "m_loop0_TRANSPARENCYMAP0", "(none)", "m_loop0_NORMALMAP0", "(none)", "(none)"}, 1},
      {0, AbilityEffectTextureSet::kOut, 16.0f,
       {"(none)", "m_out0_TRANSPARENCYMAP0", "(none)", "(none)", "(none)", "(none)"}, 3},
      {3, AbilityEffectTextureSet::kLoop, 0.0f,
       {"(none)", "(none)", "(none)", "(none)", "(none)", "m_loop3_INCANDESCENCEMAP0"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "set " << c.set << " phase " << c.phase);
    const Op::AbilityEffectPhaseRecord& record = effect.GetTextureSet(c.set)->phases[c.phase];
    ASSERT_NE(record.material, nullptr);
    EXPECT_FLOAT_EQ(record.end_time, c.end);
    for (int32_t t = 0; t < Op::kAbilityTextureTypeCount; ++t) {
      EXPECT_EQ(InfoName(record.textures[t]), c.infos[t]) << AbilityEffect::SamplerName(t);
    }
    const Kt2ModelTextureInfo* mask = record.textures[Op::kAbilityTextureTransparency];
    EXPECT_EQ(mask != nullptr ? mask->GetPatternCount() : 0u, c.transparency_pictures);
  }
  EXPECT_EQ(effect.GetTextureSet(3)->phases[AbilityEffectTextureSet::kIn].material, nullptr);
  EXPECT_EQ(effect.GetTextureSet(1)->phases[AbilityEffectTextureSet::kLoop].material, nullptr);
}

// Played at rate 2: the in phase's mask steps through its pictures (the keys
// rounded: picture 1 from frame 5, 2 from 15), the loop follows at frame 20,
// and the out phase started later shrinks the mask (its last picture at 16)
// and ends there.
TEST(AbilityEffectFileTest, PlayingStepsThePicturesTheModelBinds) {
  auto file = Load(kEffect);
  ASSERT_NE(file, nullptr);
  AbilityEffect effect(Op::kAbilityEffectIce);
  ASSERT_TRUE(effect.SetUp(&file->file));
  effect.Start(0, AbilityEffect::kPhaseIn, 2.0f);
  ASSERT_TRUE(effect.IsPlaying());
  auto mask = [&] { return Name(effect.GetTexture(Op::kAbilityTextureTransparency)); };
  EXPECT_EQ(Name(effect.GetTexture(Op::kAbilityTextureColour)), "m_in0_COLORMAP0_tex");
  EXPECT_EQ(mask(), "m_in0_TRANSPARENCYMAP0_tex0");
  std::vector<std::string> seen;
  int32_t frames = 0;
  while (effect.GetPhase() == AbilityEffect::kPhaseIn && frames < 40) {
    ASSERT_EQ(effect.Update(), 1);
    effect.Draw();
    if (effect.GetPhase() == AbilityEffect::kPhaseIn && (seen.empty() || seen.back() != mask())) seen.push_back(mask());
    ++frames;
  }
  EXPECT_EQ(frames, 11);  // times 0 to 18 play, 20 enters the loop
  EXPECT_EQ(seen, (std::vector<std::string>{"m_in0_TRANSPARENCYMAP0_tex0", "m_in0_TRANSPARENCYMAP0_tex1",
                                            "m_in0_TRANSPARENCYMAP0_tex2"}));
  EXPECT_EQ(effect.GetPhase(), AbilityEffect::kPhaseLoop);
  EXPECT_EQ(mask(), "m_loop0_TRANSPARENCYMAP0_tex");
  EXPECT_EQ(Name(effect.GetTexture(Op::kAbilityTextureNormal)), "m_loop0_NORMALMAP0_tex");
  // The loop runs on past its end (30) until the out phase is asked for.
  for (int32_t i = 0; i < 40; ++i) ASSERT_EQ(effect.Update(), 1);
  EXPECT_EQ(effect.GetPhase(), AbilityEffect::kPhaseLoop);
  effect.Start(0, AbilityEffect::kPhaseOut, 2.0f);
  EXPECT_EQ(effect.GetTexture(Op::kAbilityTextureColour), nullptr);
  int32_t out_frames = 0;
  std::string last;
  while (effect.Update() != 0 && out_frames < 40) {
    effect.Draw();
    last = mask();
    ++out_frames;
  }
  EXPECT_EQ(out_frames, 8);  // times 0 to 14; at 16 it has ended
  EXPECT_EQ(last, "m_out0_TRANSPARENCYMAP0_tex2");
  EXPECT_FALSE(effect.IsPlaying());
}

TEST(AbilityEffectFileTest, FaultySamplerStatementsAreRefused) {
  const std::string base = "material m color 1 1 1\nmesh a box 1 1 1 material m\nnode root mesh a\n";
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"sampler nobody COLORMAP0 color 1 1 1\n", "line 4: sampler of the unknown material \"nobody\""},
      {"pattern m COLORMAP0 0 0\n", "line 4: a key comes after an animation line"},
      {"animation 10\npattern m COLORMAP0 0 0\n", "line 5: pattern key of the unknown sampler \"COLORMAP0\""},
      {"sampler m COLORMAP0 color 1 1 1\nanimation 10\npattern m COLORMAP0 0 1\n",
       "line 6: sampler \"COLORMAP0\" has 1 pictures, not 2"},
      {"sampler m COLORMAP0 color 1 1 1\nanimation 10\npattern m COLORMAP0 5 0\npattern m COLORMAP0 5 0\n",
       "line 7: keys of a channel go in rising time order"},
      {"sampler m COLORMAP0 color 1 1 1\nsampler m COLORMAP0 color 0 0 0\n",
       "line 5: material \"m\" has a sampler \"COLORMAP0\" already"},
      {"sampler m COLORMAP0 colour 1 1 1\n", "line 4: a sampler is \"color\" or \"texture\", not \"colour\""},
      {"sampler m COLORMAP0 color 1 x 1\n", "line 4: \"x\" is not a number"},
      {"sampler m COLORMAP0\n", "line 4: a sampler is MATERIAL SAMPLER color R G B [A] or texture FILE..."},
      {"sampler m COLORMAP0 texture\n", "line 4: a sampler's texture names 1 to 255 pictures"},
      {"sampler m COLORMAP0 texture lost.png\n", "sampler \"COLORMAP0\": cannot read lost.png: no such picture"},
      {"sampler m A color 1 1 1\nsampler m B color 1 1 1\nsampler m C color 1 1 1\nsampler m D color 1 1 1\n"
       "sampler m E color 1 1 1\nsampler m F color 1 1 1\nsampler m G color 1 1 1\nsampler m H color 1 1 1\n",
       "line 11: material \"m\" has 8 textures with its colour map already"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SrdImages images;
    std::string error;
    EXPECT_FALSE(BuildModelFromDescription(base + c.text, "", Masks, &images, &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
