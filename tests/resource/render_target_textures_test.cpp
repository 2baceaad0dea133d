// Texture items over render targets on the null GPU: one item per target
// view, made again after a resize, a full cache that gives up its oldest entry
// or refuses, and items given up through the deferred release or at once.
#include "resource/render_target_textures.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "graphics/graphic_server.h"
#include "graphics/render_target.h"
#include "kernel/engine_services.h"
#include "platform/window.h"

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
  bool Holds(const void* object) const {
    for (const Pending& p : pending_)
      if (p.object == object) return true;
    return false;
  }
  size_t count() const { return pending_.size(); }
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

class RenderTargetTexturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WindowDesc desc;
    desc.class_name = "RenderTargetTexturesTest";
    desc.client_width = 320;
    desc.client_height = 180;
    desc.vulkan = false;
    window_ = std::make_unique<platform::NullWindow>(desc);
    KtGraphicServerSettings settings;
    settings.size_index = 4;
    settings.settings[0] = 1;
    settings.backend = platform::GpuBackendKind::kNull;
    server_ = std::make_unique<KtGraphicServer>(settings, window_.get());
  }
  void TearDown() override {
    targets_.clear();
    server_.reset();
  }

  KtRenderTarget* Make(int32_t width, int32_t height) {
    KtRenderTargetRecord record;
    record.name = "shown";
    record.kind = kKtRenderTargetKindColor;
    record.width = record.pitch = width;
    record.height = height;
    record.image_size = uint64_t{4} * uint64_t(width) * uint64_t(height);
    targets_.push_back(std::make_unique<KtRenderTarget>(record));
    return targets_.back().get();
  }

  std::unique_ptr<platform::NullWindow> window_;
  std::unique_ptr<KtGraphicServer> server_;
  std::vector<std::unique_ptr<KtRenderTarget>> targets_;
};

using Cache = KtRenderTargetTextureCache;

TEST_F(RenderTargetTexturesTest, OneItemPerViewMadeAgainAfterAResize) {
  RecordingReleases releases;
  KtRenderTargetTextures<4> textures;
  KtRenderTarget* target = Make(64, 32);
  ASSERT_NE(target->GetViewWrapper(), nullptr);
  EXPECT_EQ(textures.Get(nullptr), nullptr);

  Kt2Texture* first = textures.Get(target);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetView(), target->GetViewWrapper());
  EXPECT_EQ(textures.Get(target), first);
  EXPECT_EQ(textures.GetCount(), 1);

  const void* old_view = target->GetViewWrapper();
  target->SetSize(128, 64);
  ASSERT_NE(target->GetViewWrapper(), old_view);
  // The old item goes to the deferred release: recorded frames may read it.
  EXPECT_FALSE(releases.Holds(first));
  Kt2Texture* second = textures.Get(target);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(releases.Holds(first));
  EXPECT_EQ(second->GetView(), target->GetViewWrapper());
  EXPECT_EQ(textures.GetCount(), 1);

  textures.Clear();
  EXPECT_EQ(textures.GetCount(), 0);
  EXPECT_TRUE(releases.Holds(second));
}

TEST_F(RenderTargetTexturesTest, AFullCacheGivesUpItsOldestEntryOrRefuses) {
  KtRenderTarget* a = Make(16, 16);
  KtRenderTarget* b = Make(16, 16);
  KtRenderTarget* c = Make(16, 16);
  {
    RecordingReleases releases;
    KtRenderTargetTextures<2> textures;
    Kt2Texture* item_a = textures.Get(a);
    Kt2Texture* item_b = textures.Get(b);
    ASSERT_NE(textures.Get(c), nullptr);
    EXPECT_TRUE(releases.Holds(item_a));
    EXPECT_FALSE(releases.Holds(item_b));
    EXPECT_EQ(textures.Get(b), item_b);
    // Round robin: b's entry goes next.
    ASSERT_NE(textures.Get(a), nullptr);
    EXPECT_TRUE(releases.Holds(item_b));
    EXPECT_EQ(textures.GetCount(), 2);
  }
  {
    // Refusing, releasing at once: nothing waits for a frame.
    RecordingReleases releases;
    KtRenderTargetTextures<2> textures(Cache::WhenFull::kRefuse, Cache::Release::kAtOnce);
    Kt2Texture* item_a = textures.Get(a);
    ASSERT_NE(item_a, nullptr);
    ASSERT_NE(textures.Get(b), nullptr);
    EXPECT_EQ(textures.Get(c), nullptr);
    EXPECT_EQ(textures.Get(a), item_a);
    textures.Clear();
    EXPECT_EQ(textures.GetCount(), 0);
    EXPECT_EQ(releases.count(), 0u);
    ASSERT_NE(textures.Get(c), nullptr);
  }
}

}  // namespace
