// The game's font slots: the resident font loaded once from the language's
// resident data, mode fonts set, registered and released, and font files
// that do not make a font refused.
#include "text/game_font_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/engine_services.h"
#include "resource/texture.h"
#include "support/font_fixture.h"
#include "support/log_capture.h"
#include "support/resident_fixture.h"
#include "text/font.h"
#include "writers/srd_writer.h"
#include "text_printer_fixture.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace game_font_manager_test {

namespace {

using q7test::Bytes;
using q7test::KtcFile;

// Records deferred destructions and carries them out when asked.
class RecordingReleases : public KtIVideoResourceService {
 public:
  RecordingReleases() : saved_(KtGetEngineServices().video_resources) { KtGetEngineServices().video_resources = this; }
  ~RecordingReleases() override {
    Flush();
    KtGetEngineServices().video_resources = saved_;
  }
  void DeferDestroy(void* object, void (*destroy)(void*)) override { pending_.push_back({object, destroy}); }
  bool Holds(const void* object) const {
    for (const Pending& p : pending_)
      if (p.object == object) return true;
    return false;
  }
  void Flush() {
    for (const Pending& p : pending_) p.destroy(p.object);
    pending_.clear();
  }

 private:
  struct Pending {
    void* object;
    void (*destroy)(void*);
  };
  KtIVideoResourceService* saved_;
  std::vector<Pending> pending_;
};

// A font file pair as our writer makes it: the texture item with the font
// block as its first extra data entry (".stx"), the pixels in ".srdv".
SrdImages FontFiles(uint8_t base_size, bool with_block = true, uint16_t width = 64) {
  const std::vector<uint8_t> block = q7test::BuildFontBlock(q7test::FontFixtureGrid(u"AB?", 10, base_size));
  SrdInfo info("q7_font");
  if (with_block) info.AddLocation(SrdBase::kInfo, block);
  const uint16_t height = 32;
  const int32_t level = info.AddLocation(SrdBase::kSrdv, std::vector<uint8_t>(size_t{width} * height, 0x80));
  SrdData record;
  record.U32(0).U8(0).U8(uint8_t(level)).U16(width).U16(height).U16(width).U8(8).U8(1).U16(0);
  SrdWriterOptions options;
  options.header_block = false;
  SrdWriter writer(options);
  writer.AddItem(kKt2TagTexture, record.Take(), info);
  SrdImages images;
  std::string error;
  EXPECT_TRUE(writer.Finish(&images, &error)) << error;
  return images;
}

class GameFontManagerTest : public TextPrinterTest {
 protected:
  void SetUp() override {
    TextPrinterTest::SetUp();
    KtTextReleaseFont(0);  // the manager fills slot 0 itself here
    fonts_ = GameFontManager::Create();
  }
  void TearDown() override {
    GameFontManager::Destroy();
    TextPrinterTest::TearDown();
  }

  RecordingReleases releases_;
  GameFontManager* fonts_ = nullptr;
};

TEST_F(GameFontManagerTest, LoadsTheResidentFontOnce) {
  EXPECT_EQ(GameFontManager::Create(), fonts_);
  SrdImages files = FontFiles(24);
  q7test::ResidentData resident("q7_game_font");
  // The common package holds a decoy: the font comes from the language one.
  ASSERT_TRUE(resident.Load({KtcFile("q7_font00.stx", Bytes(8, 1))},
                            {KtcFile("q7_font00.stx", files.srd), KtcFile("q7_font00.srdv", files.srdv)}));
  EXPECT_TRUE(fonts_->LoadFonts());
  ASSERT_TRUE(fonts_->IsFontRegistered(0));
  Kt2Texture* texture = fonts_->GetFontSlotTexture(0);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(KtTextGetFont(0)->texture, texture);
  EXPECT_EQ(fonts_->GetPadTextureFile(), nullptr);  // absent: no pad tags
  EXPECT_TRUE(fonts_->LoadFonts());                 // loaded: nothing more to do
  EXPECT_EQ(fonts_->GetFontSlotTexture(0), texture);

  EXPECT_EQ(fonts_->GetFontBaseSize(0), 0);
  fonts_->ResetFrame();
  EXPECT_EQ(fonts_->GetFontBaseSize(0), 24);
  EXPECT_EQ(KtTextGetFont(), 0);
}

TEST_F(GameFontManagerTest, FontFilesThatMakeNoFontAreRefused) {
  EXPECT_FALSE(fonts_->LoadFonts());  // no resident data yet
  SrdImages no_block = FontFiles(16, false);
  q7test::ResidentData resident("q7_game_font_bad");
  ASSERT_TRUE(resident.Load({}, {KtcFile("q7_font00.stx", no_block.srd), KtcFile("q7_font00.srdv", no_block.srdv)}));
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { EXPECT_FALSE(fonts_->LoadFonts()); });
  EXPECT_NE(log.find("no font block"), std::string::npos) << log;
  EXPECT_FALSE(fonts_->IsFontRegistered(0));
  EXPECT_EQ(fonts_->GetFontSlotTexture(0), nullptr);
  EXPECT_EQ(KtTextIsFontEmpty(0), 1);

  // Cut files do not make a texture at all.
  SrdImages good = FontFiles(16);
  Bytes cut(good.srd.begin(), good.srd.begin() + static_cast<std::ptrdiff_t>(good.srd.size() / 2));
  EXPECT_FALSE(fonts_->SetFontTexture(1, cut.data(), cut.size(), good.srdv.data(), good.srdv.size()));
  EXPECT_EQ(fonts_->GetFontSlotTexture(1), nullptr);
  EXPECT_FALSE(fonts_->SetFontTexture(1, nullptr, 0, good.srdv.data(), good.srdv.size()));
  // A glyph texture narrower than its glyph records: refused when registered.
  SrdImages narrow = FontFiles(16, true, 16);
  EXPECT_FALSE(fonts_->SetAndRegisterFontTexture(2, narrow.srd.data(), narrow.srd.size(), narrow.srdv.data(),
                                                 narrow.srdv.size()));
  EXPECT_EQ(fonts_->GetFontSlotTexture(2), nullptr);
  EXPECT_FALSE(fonts_->IsFontRegistered(2));
  EXPECT_FALSE(fonts_->SetFontTexture(0, good.srd.data(), good.srd.size(), good.srdv.data(), good.srdv.size()));
}

TEST_F(GameFontManagerTest, ModeFontsAreRegisteredWhenPostedAndReleasedDeferred) {
  SrdImages first = FontFiles(20);
  SrdImages second = FontFiles(28);
  ASSERT_TRUE(fonts_->SetFontTexture(1, first.srd.data(), first.srd.size(), first.srdv.data(), first.srdv.size()));
  ASSERT_TRUE(fonts_->SetFontTexture(3, second.srd.data(), second.srd.size(), second.srdv.data(), second.srdv.size()));
  Kt2Texture* one = fonts_->GetFontSlotTexture(1);
  EXPECT_FALSE(fonts_->IsFontRegistered(1));
  EXPECT_EQ(KtTextIsFontEmpty(1), 1);
  GameFontManager::RegisterFonts();
  EXPECT_TRUE(fonts_->IsFontRegistered(1));
  EXPECT_TRUE(fonts_->IsFontRegistered(3));
  EXPECT_FALSE(fonts_->IsFontRegistered(2));
  EXPECT_EQ(KtTextGetFont(1)->texture, one);
  fonts_->ResetFrame();
  EXPECT_EQ(fonts_->GetFontBaseSize(1), 20);
  EXPECT_EQ(fonts_->GetFontBaseSize(3), 28);

  // A new font for a registered slot: the old texture waits for the deferred
  // release and the next posted registration takes the new one.
  ASSERT_TRUE(fonts_->SetFontTexture(1, second.srd.data(), second.srd.size(), second.srdv.data(), second.srdv.size()));
  EXPECT_TRUE(releases_.Holds(one));
  GameFontManager::RegisterFonts();
  EXPECT_EQ(KtTextGetFont(1)->texture, fonts_->GetFontSlotTexture(1));
  releases_.Flush();

  Kt2Texture* three = fonts_->GetFontSlotTexture(3);
  GameFontManager::ReleaseModeFonts();
  EXPECT_TRUE(releases_.Holds(three));
  EXPECT_EQ(fonts_->GetFontSlotTexture(3), nullptr);
  EXPECT_FALSE(fonts_->IsFontRegistered(3));
  EXPECT_EQ(KtTextIsFontEmpty(3), 1);
  GameFontManager::RegisterFonts();  // nothing to register until a slot is set again
  EXPECT_FALSE(fonts_->IsFontRegistered(1));
  EXPECT_FALSE(fonts_->IsFontRegistered(3));

  ASSERT_TRUE(fonts_->SetAndRegisterFontTexture(2, first.srd.data(), first.srd.size(), first.srdv.data(),
                                                first.srdv.size()));
  EXPECT_TRUE(fonts_->IsFontRegistered(2));
  EXPECT_EQ(KtTextGetFont(2)->texture, fonts_->GetFontSlotTexture(2));
}

}  // namespace

}  // namespace game_font_manager_test
