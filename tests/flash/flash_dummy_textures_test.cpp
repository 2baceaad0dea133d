// The flash dummy textures when the resident data lacks their files: each
// absent one is reported and stays null; nothing reads through a null.
#include "flash/flash_dummy_textures.h"

#include <gtest/gtest.h>

#include "tables/game_resident_manager.h"

namespace {

void ExpectAllMissing(const FlashDummyTextures* dummies) {
  ASSERT_NE(dummies, nullptr);
  EXPECT_EQ(dummies->GetMissingCount(), FlashDummyTextures::kKindCount);
  for (int32_t kind = -1; kind <= FlashDummyTextures::kKindCount; ++kind) {
    EXPECT_EQ(dummies->GetTexture(kind), nullptr) << kind;
    EXPECT_EQ(dummies->GetFile(kind), nullptr) << kind;
  }
}

TEST(FlashDummyTexturesTest, AbsentFilesAreReportedAndStayNull) {
  EXPECT_STREQ(FlashDummyTextures::GetFileName(FlashDummyTextures::kBlack), "dummy_black.srd");
  EXPECT_STREQ(FlashDummyTextures::GetFileName(FlashDummyTextures::kNormal), "dummy_normal.srd");
  EXPECT_STREQ(FlashDummyTextures::GetFileName(FlashDummyTextures::kDistortion), "dummy_distortion.srd");
  EXPECT_EQ(FlashDummyTextures::GetFileName(3), nullptr);

  // No resident manager at all.
  ExpectAllMissing(FlashDummyTextures::Create());
  EXPECT_EQ(FlashDummyTextures::Create(), FlashDummyTextures::GetInstance());
  FlashDummyTextures::Destroy();
  EXPECT_EQ(FlashDummyTextures::GetInstance(), nullptr);

  // A resident manager whose packages hold none of them (here: none loaded).
  GameResidentManager::Create();
  ExpectAllMissing(FlashDummyTextures::Create());
  FlashDummyTextures::Destroy();
  GameResidentManager::Destroy();
}

}  // namespace
