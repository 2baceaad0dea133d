// A texture-information item's sampler as the stored block asks for it:
// clamp and mirror kept, any other address byte wraps, W clamps, linear
// filters, levels 0 to 15, the block's LOD bias, an anisotropy of 0 taken as 1.
#include <gtest/gtest.h>

#include <string>

#include "graphics/render_state.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_item_factory.h"
#include "model/kt2_model_items.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "writers/srd_model_writer.h"
#include "writers/srd_writer.h"

namespace {

TEST(Kt2ModelTextureInfo, SamplerFromTheStoredBlock) {
  const struct {
    uint8_t u, v, anisotropy;
    uint8_t want_u, want_v, want_anisotropy;
  } cases[] = {
      {2, 3, 4, 2, 3, 4},  // clamp, mirror
      {0, 1, 1, 0, 0, 1},  // border is not a stored mode: wrap
      {7, 255, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.u) + " " + std::to_string(c.v));
    SrdWriter writer;
    SrdModelTextureInfo info;
    info.textures = {"tex"};
    info.address_u = c.u;
    info.address_v = c.v;
    info.mip_lod_bias = -0.5f;
    info.max_anisotropy = c.anisotropy;
    std::string error;
    ASSERT_TRUE(SrdModelWriter::AddTextureInfo(&writer, SrdInfo("txi"), info, &error)) << error;
    SrdImages images;
    ASSERT_TRUE(writer.Finish(&images, &error)) << error;
    Kt2ResourceFile file;
    ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(), nullptr, 0, nullptr, 0,
                                      Kt2ResourceFactory::GetInstance()));
    Kt2Model model(Kt2ModelItemFactory::GetDefault(), 0);
    ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
    const Kt2ModelTextureInfo* item = model.FindTextureInfo(KtStringHash("txi"));
    ASSERT_NE(item, nullptr);
    const KtSamplerDesc desc = item->GetSamplerDesc();
    EXPECT_EQ(desc.address[0], c.want_u);
    EXPECT_EQ(desc.address[1], c.want_v);
    EXPECT_EQ(desc.address[2], 2);
    EXPECT_EQ(desc.anisotropy, c.want_anisotropy);
    EXPECT_EQ(desc.filter[0], 1);
    EXPECT_EQ(desc.filter[2], 1);
    EXPECT_EQ(desc.min_lod, 0);
    EXPECT_EQ(desc.max_lod, 15);
    EXPECT_FLOAT_EQ(desc.lod_bias, -0.5f);
  }
}

}  // namespace
