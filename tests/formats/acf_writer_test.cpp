// The settings file's text form, as q7tool acf build reads it.
#include "writers/acf_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/acf_file.h"

namespace {

TEST(AcfDescription, ParsesEveryStatementIntoAFileTheReaderLoads) {
  const char* text = R"(# settings
name BriselQ7
version 0x01150100
category 0 bgm
category 0x11 se group=1
selector weather sun rain   # two labels
variable 3 speed 0.25
voice_limit_group voices 4
global_aisac fade
aisac_control Any
dsp_setting DspBusSetting_0
bus MasterOut
bus BusReverb 0.5
snapshot night
cue_limits 2 8
)";
  AcfWriterDescription d;
  std::string error;
  ASSERT_TRUE(AcfParseDescription(text, &d, &error)) << error;
  EXPECT_EQ(d.name, "BriselQ7");
  ASSERT_EQ(d.categories.size(), 2u);
  EXPECT_EQ(d.categories[1].id, 0x11u);
  EXPECT_EQ(d.categories[1].group, 1);
  ASSERT_EQ(d.selectors.size(), 1u);
  EXPECT_EQ(d.selectors[0].labels, (std::vector<std::string>{"sun", "rain"}));
  ASSERT_EQ(d.game_variables.size(), 1u);
  EXPECT_FLOAT_EQ(d.game_variables[0].value, 0.25f);
  ASSERT_EQ(d.dsp_setting.buses.size(), 2u);
  EXPECT_FLOAT_EQ(d.dsp_setting.buses[1].values[0], 0.5f);
  EXPECT_EQ(d.cue_limit_nodes, 8);

  std::vector<uint8_t> bytes;
  ASSERT_TRUE(AcfWrite(d, &bytes, &error)) << error;
  CriAtomTblAcf acf;
  ASSERT_TRUE(acf.Load(bytes.data(), bytes.size()));
  EXPECT_STREQ(acf.GetName(), "BriselQ7");
  EXPECT_EQ(acf.GetCategoryIndexByName("se"), 1);
  EXPECT_FLOAT_EQ(acf.GetGameVariable("speed"), 0.25f);
  EXPECT_GE(acf.GetBusIndex("BusReverb"), 0);
}

TEST(AcfDescription, BadLinesAreNamed) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"category x", "line 1: category takes an ID and a name"},
      {"category 1 a\ncategory 1 b", "line 2: category b twice"},
      {"category 1 a group=x", "line 1: category takes group=N after its name"},
      {"\n\nselector weather", "line 3: selector takes a name and its labels"},
      {"variable 1 speed fast", "line 1: variable takes an ID, a name and a value"},
      {"voice_limit_group v 256", "line 1: voice_limit_group takes a name and a limit up to 255"},
      {"bus MasterOut", "line 1: bus needs a dsp_setting line before it"},
      {"dsp_setting a\nbus", "line 2: bus takes a name and a volume"},
      {"dsp_setting a\ndsp_setting b", "line 2: one dsp_setting only"},
      {"cue_limits 2", "line 1: cue_limits takes a list count and a node count"},
      {"volume 1", "line 1: unknown statement volume"},
  };
  for (const auto& c : cases) {
    AcfWriterDescription d;
    std::string error;
    EXPECT_FALSE(AcfParseDescription(c.text, &d, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

}  // namespace
