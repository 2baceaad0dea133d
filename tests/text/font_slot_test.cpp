// Font slots registered from texture items that carry their font block as
// extra data entry 0: a texture the caller keeps, or one the slot makes from
// the two data blocks and owns (it then goes to the deferred release).
#include "text/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/file_server.h"
#include "kernel/engine_services.h"
#include "resource/gx_file_capsule.h"
#include "resource/gx_file_manager.h"
#include "resource/texture.h"
#include "support/file_server_fixture.h"
#include "support/font_fixture.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "writers/srd_writer.h"

namespace {

// Records deferred destructions and carries them out when asked.
class RecordingReleases : public KtIVideoResourceService {
 public:
  RecordingReleases() : saved_(KtGetEngineServices().video_resources) { KtGetEngineServices().video_resources = this; }
  ~RecordingReleases() override {
    Flush();
    KtGetEngineServices().video_resources = saved_;
  }
  void DeferDestroy(void* object, void (*destroy)(void*)) override { pending_.push_back({object, destroy}); }
  bool HasPendingReleases() override { return !pending_.empty(); }
  bool Holds(const void* object) const {
    for (const auto& p : pending_) {
      if (p.object == object) return true;
    }
    return false;
  }
  void Flush() {
    for (const auto& p : pending_) p.destroy(p.object);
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

// An embedded texture item: the font block in the "$RSI" data (entry 0), the
// R8 pixels in ".srdv" (entry 1, the first level).
SrdImages FontTextureImages(const std::vector<uint8_t>& block, uint16_t width, uint16_t height,
                            bool with_block = true) {
  SrdInfo info("font_test");
  if (with_block) info.AddLocation(SrdBase::kInfo, block);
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

q7test::FontFixtureDescription SmallFont() { return q7test::FontFixtureGrid(u"AB?", 10, 16); }

TEST(FontSlotTest, ATextureItemCarriesItsFontBlockAsExtraDataEntryZero) {
  const std::vector<uint8_t> block = q7test::BuildFontBlock(SmallFont());
  SrdImages images = FontTextureImages(block, 64, 32);
  Kt2Texture texture;
  ASSERT_TRUE(texture.Setup(images.srd.data(), images.srd.size(), nullptr, 0, images.srdv.data(), images.srdv.size()));
  ASSERT_EQ(texture.GetExtraDataCount(), 1);
  uint32_t size = 0;
  const uint8_t* data = texture.GetExtraData(0, &size);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(size, block.size());
  EXPECT_EQ(std::vector<uint8_t>(data, data + size), block);
  EXPECT_EQ(texture.GetExtraData(1, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(texture.GetWidth(), 64u);

  ASSERT_TRUE(KtTextSetFontTexture(1, &texture));
  const KtFont* font = KtTextGetFont(1);
  EXPECT_EQ(font->texture, &texture);
  EXPECT_EQ(font->owned, 0);
  EXPECT_EQ(font->base_size, 16.0f);
  KtFontGlyph glyph;
  ASSERT_TRUE(KtTextFindGlyph(1, u'B', &glyph));
  EXPECT_EQ(glyph.x, 10);
  KtTextReleaseFont(1);
  EXPECT_EQ(KtTextIsFontEmpty(1), 1);
}

TEST(FontSlotTest, TexturesWithoutABlockOrSmallerThanTheirRecordsAreRefused) {
  const std::vector<uint8_t> block = q7test::BuildFontBlock(SmallFont());
  struct Case {
    const char* name;
    uint16_t width, height;
    bool with_block;
    const char* log;
  };
  const Case cases[] = {
      {"no font block", 64, 32, false, "carries no font block"},
      {"glyph ? past the width", 24, 32, true, "glyph record 0 (20,0 10x16) lies outside its 24x32 texture"},
      {"glyphs past the height", 64, 8, true, "outside its 64x8 texture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SrdImages images = FontTextureImages(block, c.width, c.height, c.with_block);
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      EXPECT_FALSE(KtTextSetFontTextureData(2, images.srd.data(), images.srd.size(), images.srdv.data(),
                                            images.srdv.size()));
    });
    EXPECT_EQ(KtTextIsFontEmpty(2), 1);
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
  }
}

TEST(FontSlotTest, ReRegisteringAnOwningSlotReleasesItsTextureThroughTheDeferredRelease) {
  RecordingReleases releases;
  const std::vector<uint8_t> block = q7test::BuildFontBlock(SmallFont());
  SrdImages first = FontTextureImages(block, 64, 32);
  SrdImages second = FontTextureImages(block, 64, 32);
  ASSERT_TRUE(KtTextSetFontTextureData(0, first.srd.data(), first.srd.size(), first.srdv.data(), first.srdv.size()));
  const KtFont* font = KtTextGetFont(0);
  Kt2Texture* owned = font->texture;
  EXPECT_EQ(font->owned, 1);
  EXPECT_FALSE(releases.HasPendingReleases());

  ASSERT_TRUE(
      KtTextSetFontTextureData(0, second.srd.data(), second.srd.size(), second.srdv.data(), second.srdv.size()));
  EXPECT_TRUE(releases.Holds(owned));
  EXPECT_NE(font->texture, nullptr);
  EXPECT_EQ(font->owned, 1);
  KtFontGlyph glyph;
  EXPECT_TRUE(font->FindGlyph(u'?', &glyph));
  releases.Flush();

  // A texture the caller keeps is not released with the slot.
  Kt2Texture kept;
  ASSERT_TRUE(kept.Setup(first.srd.data(), first.srd.size(), nullptr, 0, first.srdv.data(), first.srdv.size()));
  Kt2Texture* second_owned = font->texture;
  ASSERT_TRUE(KtTextSetFontTexture(0, &kept));
  EXPECT_TRUE(releases.Holds(second_owned));
  releases.Flush();
  KtTextReleaseFont(0);
  EXPECT_FALSE(releases.HasPendingReleases());
  EXPECT_TRUE(font->empty());
}

// The two data blocks may come from loaded file capsules; the slot holds them
// until it is emptied, and capsules that did not load leave the slot empty.
TEST(FontSlotTest, CapsulesLendTheirDataForAsLongAsTheSlotUsesIt) {
  RecordingReleases releases;
  EnsureTestJobServer();
  q7test::TempFolder folder{"font_caps"};
  const SrdImages images = FontTextureImages(q7test::BuildFontBlock(SmallFont()), 64, 32);
  q7test::WriteFile(folder.path() / "font.stx", images.srd);
  q7test::WriteFile(folder.path() / "font.srdv", images.srdv);
  KtFileServer* server = q7test::NewFileServer(folder);
  auto* manager = new GX::FileManager(nullptr, nullptr, 31);
  manager->AddRef();
  auto* header = new GX::FileCap("font.stx", nullptr);
  auto* pixels = new GX::FileCap("font.srdv", nullptr);
  auto* missing = new GX::FileCap("none.srdv", nullptr);
  for (GX::FileCap* cap : {header, pixels, missing}) {
    cap->AddRef();
    manager->QueueDefault(cap);
  }
  ASSERT_TRUE(q7test::FramesUntil([&] { return header->IsLoaded() && pixels->IsLoaded() && missing->Update(); },
                                  [&] {
                                    UpdateFileServer();
                                    manager->Update();
                                  }));

  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    EXPECT_FALSE(KtTextSetFontTextureCaps(1, header, missing));
    EXPECT_FALSE(KtTextSetFontTextureCaps(1, nullptr, pixels));
  });
  EXPECT_NE(log.find("the font's files are not loaded"), std::string::npos) << log;
  EXPECT_EQ(KtTextIsFontEmpty(1), 1);

  ASSERT_TRUE(KtTextSetFontTextureCaps(1, header, pixels));
  KtFontGlyph glyph;
  EXPECT_TRUE(KtTextFindGlyph(1, u'?', &glyph));
  EXPECT_EQ(header->GetReferenceCount(), 2);
  EXPECT_EQ(pixels->GetReferenceCount(), 2);
  KtTextReleaseFont(1);
  EXPECT_TRUE(releases.Holds(header));
  EXPECT_TRUE(releases.Holds(pixels));
  EXPECT_EQ(header->GetReferenceCount(), 2);  // draws of this frame may still read the data
  releases.Flush();
  EXPECT_EQ(header->GetReferenceCount(), 1);
  EXPECT_EQ(pixels->GetReferenceCount(), 1);
  for (GX::FileCap* cap : {header, pixels, missing}) cap->Release();
  delete manager;
  delete server;
}

}  // namespace
