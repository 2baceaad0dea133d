// Collision meshes: a cell per entry linked by depth steps, a mesh shape per
// entry that has a mesh, and a mesh whose indices name points it lacks (the
// reader refuses such a block; the shape builder checks on its own too).
#include <gtest/gtest.h>

#include <string>

#include "model/kt2_model.h"
#include "model/kt2_model_items.h"
#include "model_test_support.h"
#include "resource/model_data.h"
#include "writers/srd_model_writer.h"

namespace {

TEST(Kt2ModelCollisionMeshTest, CellsPerEntryAndCheckedMeshShapes) {
  SrdModelCollisionMesh data;
  SrdModelCollisionMesh::Shape root, floor, wall, bare;
  root.maximum = {4, 4, 4};
  root.depth = 0;
  floor.maximum = {4, 0, 4};
  floor.depth = 1;
  floor.has_mesh = true;
  floor.indices = {0, 1, 2, 0xFFFF, 2, 1, 3};
  floor.points = {{0, 0, 0, 1}, {4, 0, 0, 1}, {0, 0, 4, 1}, {4, 0, 4, 1}};
  wall = floor;
  wall.indices = {0, 1, 2};
  bare.maximum = {1, 1, 1};
  bare.depth = 1;
  data.shapes = {root, floor, wall, bare};
  SrdWriter writer;
  std::string error;
  ASSERT_TRUE(SrdModelWriter::AddCollisionMesh(&writer, SrdInfo("room_col"), data, &error)) << error;
  q7test::LoadedModelFile loaded;
  ASSERT_TRUE(q7test::LoadWrittenModel(writer, &loaded));
  Kt2Model model(nullptr, 0);
  model.AddResourceFile(&loaded.file, nullptr, 0);
  model.Rebuild();
  Kt2ModelCollisionMesh* mesh = model.GetCollisionMesh(0);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->GetCellCount(), 4u);
  EXPECT_EQ(mesh->GetShapeCount(), 2u) << "a slot per entry with a mesh";
  for (uint32_t i = 1; i < 4; ++i) EXPECT_EQ(mesh->GetCell(i)->parent, mesh->GetCell(0)) << i;
  EXPECT_EQ(mesh->GetCell(0)->count, 3);
  ASSERT_EQ(mesh->GetCell(1)->count, 1);
  EXPECT_EQ(mesh->GetCell(1)->entries[0].kind, kKtCollisionEntryStripMesh);
  EXPECT_EQ(mesh->GetCell(3)->count, 0);
  const Kt2ModelMeshShape* shape = mesh->GetShape(0);
  EXPECT_FLOAT_EQ(shape->mesh.bounds.maximum.x, 4.0f);
  EXPECT_GT(shape->mesh.bounds.maximum.y - shape->mesh.bounds.minimum.y, 0.0f) << "a flat mesh keeps a sliver of thickness";

  const uint16_t indices[3] = {0, 1, 9};
  const KtVector points[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {1, 0, 1, 1}};
  const CollisionMeshRecord broken{indices, 3, points, 4};
  Kt2ModelMeshShape out;
  const char* reason = nullptr;
  EXPECT_FALSE(BuildMeshShape(&out, broken, &reason));
  EXPECT_STREQ(reason, "an index past its points");
}

}  // namespace
