// The mesh drawer's choices that need no device: the index level a draw uses
// (the buffer's last past its end) and the influences of a skinned buffer.
#include "model/kt2_model_mesh_draw.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "resource/vertex_buffer.h"
#include "writers/srd_vertex_writer.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace kt2_model_mesh_draw_test {

namespace {

struct Buffer {
  std::vector<uint8_t> image;
  std::unique_ptr<Kt2VertexBuffer> item = std::make_unique<Kt2VertexBuffer>();
};

// Three vertices of one 16-byte element of `format` (with `usage`), and one
// index list of 3 x (i + 1) indices for each of `levels`.
std::unique_ptr<Buffer> MakeBuffer(int levels, uint8_t usage = 1, uint8_t format = 4) {
  SrdVertexBuffer vb;
  vb.name = "vb";
  vb.vertex_count = 3;
  vb.elements = {{"", 0, 0, 1, 0, 3}};
  if (usage != 1) vb.elements.push_back({"", 12, 0, usage, 0, format});
  vb.streams = {{0, 32}};
  vb.vertex_data.assign(96, 0);
  for (int i = 0; i < levels; ++i) {
    std::vector<uint8_t> indices;
    for (int k = 0; k < 3 * (i + 1); ++k) indices.insert(indices.end(), {uint8_t(k % 3), 0});
    vb.index_lists.push_back({indices, {}});
  }
  vb.data_base = SrdBase::kInfo;
  auto b = std::make_unique<Buffer>();
  std::string error;
  EXPECT_TRUE(WriteSrdVertexImage(vb, &b->image, &error)) << error;
  EXPECT_TRUE(b->item->Setup(b->image.data(), b->image.size()));
  return b;
}

TEST(Kt2ModelMeshDraw, AnIndexLevelPastTheLastDrawsTheLast) {
  struct Case {
    int levels;
    uint32_t asked, drawn;
  } cases[] = {{0, 0, 0}, {0, 5, 0}, {1, 0, 0}, {1, 1, 0}, {3, 1, 1}, {3, 2, 2}, {3, 3, 2}, {3, 0xFFFFFFFFu, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.levels << " levels, level " << c.asked);
    auto b = MakeBuffer(c.levels);
    ASSERT_EQ(b->item->GetIndexRecordCount(), c.levels);
    EXPECT_EQ(Kt2ModelMeshDraw::PickIndexLevel(*b->item, c.asked), c.drawn);
    if (c.levels > 0) {
      EXPECT_EQ(b->item->GetIndexRecords()[c.drawn].count[0], 3u * (c.drawn + 1));
    }
  }
}

TEST(Kt2ModelMeshDraw, InfluencesAreTheBlendWeightsComponents) {
  struct Case {
    uint8_t usage, file_format;
    uint32_t influences;
  } cases[] = {
      {1, 4, 0},   // no blend weights: not skinned
      {7, 1, 1},   // one float
      {7, 2, 2},   // two floats
      {7, 3, 3},   // three floats
      {7, 4, 4},   // four floats
      {8, 4, 0},   // blend indices alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "usage " << int(c.usage) << " format " << int(c.file_format));
    auto b = MakeBuffer(1, c.usage, c.file_format);
    EXPECT_EQ(Kt2ModelMeshDraw::InfluenceCount(*b->item), c.influences);
  }
}

}  // namespace

}  // namespace kt2_model_mesh_draw_test
