#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "writers/acf_writer.h"
#include "sound/cri_atom_ex.h"
#include "sound/cri_atom_ex_player.h"
#include "sound/sound_library.h"
#include "sound/sound_source.h"

namespace {

std::vector<uint8_t> Settings() {
  AcfWriterDescription description;
  description.categories = {{10, "bgm", 0}, {20, "se", 1}, {30, "voice", 1}};
  description.dsp_setting.name = "DspBusSetting_0";
  description.dsp_setting.buses = {{"MasterOut", {1.0f, 0.0f, 0.0f, 0.0f}}};
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_TRUE(AcfWrite(description, &out, &error)) << error;
  return out;
}

class SoundAcfTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CriAtomExInitialize(nullptr));
    CriAtomExStandardVoicePoolConfig pool;
    ASSERT_NE(CriAtomExVoicePoolAllocateStandardVoicePool(&pool), nullptr);
    acf_ = Settings();
  }
  void TearDown() override { CriAtomExFinalize(); }
  std::vector<uint8_t> acf_;
};

TEST_F(SoundAcfTest, CategoriesOfTheRegisteredFile) {
  EXPECT_EQ(CriAtomExAcfGetNumCategories(), -1);
  EXPECT_FLOAT_EQ(CriAtomExCategoryGetVolumeById(10), -1.0f);
  ASSERT_TRUE(CriAtomExAcfRegisterAcfData(acf_.data(), static_cast<int32_t>(acf_.size())));
  EXPECT_TRUE(CriAtomExAcfIsRegistered());
  ASSERT_EQ(CriAtomExAcfGetNumCategories(), 3);
  struct Case {
    const char* name;
    uint32_t id;
    uint32_t group;
  };
  const Case cases[] = {{"bgm", 10, 0}, {"se", 20, 1}, {"voice", 30, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CriAtomExCategoryInfo by_name, by_id;
    ASSERT_TRUE(CriAtomExAcfGetCategoryInfoByName(c.name, &by_name));
    ASSERT_TRUE(CriAtomExAcfGetCategoryInfoById(c.id, &by_id));
    EXPECT_EQ(by_name.id, c.id);
    EXPECT_EQ(by_id.group_no, c.group);
    EXPECT_STREQ(by_id.name, c.name);
    EXPECT_FLOAT_EQ(by_id.volume, 1.0f);
  }
  CriAtomExCategoryInfo info;
  EXPECT_FALSE(CriAtomExAcfGetCategoryInfoByName("nothing", &info));
  EXPECT_FALSE(CriAtomExAcfGetCategoryInfo(3, &info));
  CriAtomExCategorySetVolumeById(20, 1.5f);
  EXPECT_FLOAT_EQ(CriAtomExCategoryGetVolumeById(20), 1.0f);
  CriAtomExCategorySetVolumeById(20, -2.0f);
  EXPECT_FLOAT_EQ(CriAtomExCategoryGetVolumeById(20), 0.0f);
  EXPECT_TRUE(CriAtomExAcfAttachDspBusSetting("DspBusSetting_0"));
  EXPECT_FALSE(CriAtomExAcfAttachDspBusSetting("NoSuchSetting"));
  EXPECT_STREQ(CriAtomExAcfGetAttachedDspBusSetting(), "DspBusSetting_0");
  CriAtomExAcfUnregister();
  EXPECT_FALSE(CriAtomExAcfIsRegistered());
  EXPECT_STREQ(CriAtomExAcfGetAttachedDspBusSetting(), "");
}

TEST_F(SoundAcfTest, CategoryVolumesScaleTheVoicesInThem) {
  ASSERT_TRUE(CriAtomExAcfRegisterAcfData(acf_.data(), static_cast<int32_t>(acf_.size())));
  CriAtomExCategorySetVolumeById(10, 0.5f);  // row 0
  CriAtomExCategorySetVolumeById(30, 0.25f);  // row 2
  CriAtomExPlayer* player = CriAtomExPlayerCreate(nullptr);
  CriAtomExPlayerSetPan3dAngle(player, -90.0f);
  struct Case {
    bool player_category;
    int16_t voice_row;
    float expected;
  };
  const Case cases[] = {{false, -1, 1.0f}, {true, -1, 0.5f}, {false, 2, 0.25f}, {true, 2, 0.125f}, {false, 1, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player_category << " " << c.voice_row);
    if (c.player_category) {
      CriAtomExPlayerSetCategoryById(player, 10);
    } else {
      CriAtomExPlayerUnsetCategory(player);
    }
    SoundTestVoice voice;
    voice.source = new PcmSoundSource(std::vector<float>(2000, 1.0f), 1, 48000);
    voice.category_row = c.voice_row;
    ASSERT_NE(SoundStartTestVoices(player, &voice, 1, false), kCriAtomExInvalidPlaybackId);
    std::vector<float> out(2 * 256);
    CriAtomExRender(out.data(), 256);
    EXPECT_NEAR(out[2 * 200], c.expected, 1e-5f);
    CriAtomExPlayerStop(player);
  }
}

TEST_F(SoundAcfTest, RefusedFilesLeaveNothingRegistered) {
  std::vector<uint8_t> junk(64, 0x41);
  EXPECT_FALSE(CriAtomExAcfRegisterAcfData(junk.data(), static_cast<int32_t>(junk.size())));
  EXPECT_FALSE(CriAtomExAcfRegisterAcfData(nullptr, 10));
  EXPECT_FALSE(CriAtomExAcfIsRegistered());
  EXPECT_FALSE(CriAtomExAcfRegisterAcfFile(nullptr, "/nonexistent/q7/settings.acf"));
  // Registering again replaces the file.
  ASSERT_TRUE(CriAtomExAcfRegisterAcfData(acf_.data(), static_cast<int32_t>(acf_.size())));
  std::vector<uint8_t> again = Settings();
  EXPECT_TRUE(CriAtomExAcfRegisterAcfData(again.data(), static_cast<int32_t>(again.size())));
  EXPECT_EQ(CriAtomExAcfGetNumCategories(), 3);
  // The library refers to `again` until it lets the file go: before the bytes do.
  CriAtomExAcfUnregister();
}

}  // namespace
