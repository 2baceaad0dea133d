// The stage collision: the ground plane in the stage's tree, a model's
// collision pieces replacing it as strip meshes valued by their owning mesh,
// the clear bringing the ground back, the pieces' bounds and refusals, the
// parts switched by name, the owners' flags, the debug view's lines and the
// build job.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "collision/tests/box_tests.h"
#include "collision/world/tree_query.h"
#include "support/log_capture.h"
#include "model/kt2_model_scene_tree.h"
#include "model_components/model_items.h"
#include "resource/model_data.h"
#include "model/kt2_model.h"
#include "model/kt2_model_collision_mesh.h"
#include "model/kt2_model_item_factory.h"
#include "resource/resource_factory.h"
#include "resource/resource_file.h"
#include "world/stage/bg_model_collision.h"
#include "writers/model_description.h"

namespace {

struct LoadedModel {
  SrdImages images;
  Kt2ResourceFile file;
  std::unique_ptr<Kt2Model> model;
};

void Load(const std::string& text, LoadedModel* out) {
  std::string error;
  ASSERT_TRUE(BuildModelFromDescription(text, "", nullptr, &out->images, &error)) << error;
  ASSERT_TRUE(Kt2ResourceFile::Load(&out->file, out->images.srd.data(), out->images.srd.size(),
                                    out->images.srdi.empty() ? nullptr : out->images.srdi.data(),
                                    out->images.srdi.size(),
                                    out->images.srdv.empty() ? nullptr : out->images.srdv.data(),
                                    out->images.srdv.size(), Kt2ResourceFactory::GetInstance()));
  out->model = std::make_unique<Kt2Model>(Kt2ModelItemFactory::GetDefault(), 0);
  ASSERT_EQ(out->model->AddResourceFile(&out->file, nullptr, 0), 1);
  out->model->Rebuild();
}

// A stage of two collision meshes: a floor plane and two wall boxes.
constexpr char kStage[] =
    "collision stage_floor plane 20 8\n"
    "collision stage_walls box 20 2 0.3 at 0 1 4.15\n"
    "collision stage_walls box 0.3 2 8 at 10.15 1 0 turn 10\n";

// Every shape entry of the tree below `cell`, by kind.
void Collect(const KtCollisionTreeNode& cell, std::vector<KtCollisionTreeEntry>* out) {
  for (int32_t i = 0; i < cell.count; ++i) {
    const KtCollisionTreeEntry& entry = cell.entries[i];
    if (entry.kind == kKtCollisionEntryCell) {
      Collect(*entry.Cell(), out);
    } else {
      out->push_back(entry);
    }
  }
}

// What a tree query reports: the triangle entries and every entry's value.
class TriangleHits : public KtTreeQueryCallback {
 public:
  int32_t OnEntry(const KtTreeQueryShape&, KtCollisionTreeNode* cell, int32_t entry_index, int32_t) override {
    const KtCollisionTreeEntry& entry = cell->entries[entry_index];
    if (entry.kind == kKtCollisionEntryTriangle) triangles.insert(entry.Triangle());
    values.insert(entry.value);
    return 0;
  }
  std::set<const KtTriangle*> triangles;
  std::set<uint64_t> values;
};

std::map<int32_t, int32_t> KindCounts(BgModelCollision& collision) {
  std::vector<KtCollisionTreeEntry> entries;
  Collect(*collision.GetTree().GetRoot(), &entries);
  std::map<int32_t, int32_t> counts;
  for (const KtCollisionTreeEntry& entry : entries) ++counts[entry.kind];
  return counts;
}

TEST(BgModelCollisionTest, GroundPlaneAnswersABoxQueryOnlyInsideIt) {
  BgModelCollision collision;
  ASSERT_EQ(collision.BuildGround(), 1);
  const KtCollisionTree& tree = collision.GetTree();
  ASSERT_EQ(tree.GetLevelCount(), 7);
  EXPECT_EQ(tree.GetLevel(0)->nx, 64);
  EXPECT_EQ(tree.GetLevel(0)->ny, 16);
  EXPECT_EQ(tree.GetLevel(0)->nz, 64);
  EXPECT_EQ(tree.GetPoolCount(), 0);
  EXPECT_EQ(KindCounts(collision), (std::map<int32_t, int32_t>{{kKtCollisionEntryTriangle, 32768}}));
  EXPECT_EQ(collision.IsBuilt(), 0);

  // Square (i, j) = (64, 64) runs from (0, 0) to (2, 2): its two triangles,
  // the first facing down, the second up, as their corner orders give.
  const KtTriangle* ground = collision.GetGroundTriangles();
  const KtTriangle& first = ground[2 * (128 * 64 + 64)];
  const KtTriangle& second = ground[2 * (128 * 64 + 64) + 1];
  EXPECT_FLOAT_EQ(first.corner0.x, 0.0f);
  EXPECT_FLOAT_EQ(first.corner2.z, 2.0f);
  EXPECT_FLOAT_EQ(first.normal.y, -1.0f);
  EXPECT_FLOAT_EQ(second.normal.y, 1.0f);

  // The tree's own box query: the one cell's two triangles near the origin,
  // nothing past the plane's edge.
  struct Case {
    const char* what;
    KtAabb box;
    std::set<const KtTriangle*> expected;
  } cases[] = {
      {"inside the cell (0, 0)-(2, 2)", {{0.5f, -0.5f, 0.5f, 1.0f}, {1.5f, 0.5f, 1.5f, 1.0f}}, {&first, &second}},
      {"at x = 130, past the plane", {{130.5f, -0.5f, 0.5f, 1.0f}, {131.5f, 0.5f, 1.5f, 1.0f}}, {}},
  };
  for (const Case& c : cases) {
    TriangleHits hits;
    QueryTreeAabb(&c.box, collision.GetTree().GetRoot(), &hits);
    EXPECT_EQ(hits.triangles, c.expected) << c.what;
    // The ground's value is 0.
    EXPECT_EQ(hits.values, c.expected.empty() ? std::set<uint64_t>{} : std::set<uint64_t>{0}) << c.what;
  }
}

TEST(BgModelCollisionTest, StagePiecesReplaceTheGroundAndTheClearBringsItBack) {
  LoadedModel stage;
  ASSERT_NO_FATAL_FAILURE(Load(kStage, &stage));
  ASSERT_EQ(stage.model->GetCollisionMeshCount(), 2u);
  BgModelCollision collision;
  ASSERT_EQ(collision.BuildGround(), 1);
  ASSERT_EQ(collision.BuildStage(*stage.model), 1);
  ASSERT_EQ(collision.IsBuilt(), 1);
  ASSERT_EQ(collision.GetCount(), 3u);
  EXPECT_EQ(KindCounts(collision), (std::map<int32_t, int32_t>{{kKtCollisionEntryStripMesh, 3}}));
  // Each entry's value is its owning mesh, each record in the tree.
  std::vector<KtCollisionTreeEntry> entries;
  Collect(*collision.GetTree().GetRoot(), &entries);
  std::map<const void*, uint64_t> values;
  for (const KtCollisionTreeEntry& entry : entries) values[entry.pointer] = entry.value;
  std::vector<std::string> names;
  for (uint32_t i = 0; i < collision.GetCount(); ++i) {
    EXPECT_EQ(collision.IsPresent(i), 1);
    EXPECT_EQ(values[collision.GetStripMesh(i)], CollisionTreeValueOf(collision.GetOwner(i)));
    names.push_back(BgModelCollision::OwnerName(collision.GetOwner(i)));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"stage_floor", "stage_walls", "stage_walls"}));
  // The turned end wall's bounds are those of its turned corners.
  const KtAabb& turned = collision.GetStripMesh(2)->bounds;
  EXPECT_GT(turned.maximum.x - turned.minimum.x, 1.0f);
  EXPECT_FLOAT_EQ(turned.maximum.y, 2.0f);

  // A model without collision pieces changes nothing.
  LoadedModel bare;
  ASSERT_NO_FATAL_FAILURE(Load("collision unused plane 1 1\n", &bare));
  LoadedModel empty;
  ASSERT_NO_FATAL_FAILURE(Load("material m color 1 1 1\nmesh q plane 1 1 material m\nnode n mesh q\n", &empty));
  EXPECT_EQ(collision.BuildStage(*empty.model), 0);
  EXPECT_EQ(collision.GetCount(), 3u);
  EXPECT_EQ(KindCounts(collision), (std::map<int32_t, int32_t>{{kKtCollisionEntryStripMesh, 3}}));

  collision.Clear();
  EXPECT_EQ(collision.IsBuilt(), 0);
  EXPECT_EQ(collision.GetStripMesh(0), nullptr);
  EXPECT_EQ(KindCounts(collision), (std::map<int32_t, int32_t>{{kKtCollisionEntryTriangle, 32768}}));
  // Built again over the same tree: the ground goes once more.
  ASSERT_EQ(collision.BuildStage(*bare.model), 1);
  EXPECT_EQ(KindCounts(collision), (std::map<int32_t, int32_t>{{kKtCollisionEntryStripMesh, 1}}));
}

TEST(BgModelCollisionTest, StripMeshBoundsCoverTheIndexedPointsAndAreNeverFlat) {
  const KtVector points[5] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 0, 3, 1}, {2, 0, 3, 1}, {-50, 9, -50, 1}};
  struct Case {
    const char* what;
    std::vector<uint16_t> indices;
    KtVector minimum, maximum;
  } cases[] = {
      {"a flat quad gets 2^-16 of height", {0, 1, 2, 3}, {0, 0, 0, 1}, {2, kKtCollisionEpsilon, 3, 1}},
      {"a strip end is no point", {0, 1, 2, 0xFFFF, 1, 2, 3}, {0, 0, 0, 1}, {2, kKtCollisionEpsilon, 3, 1}},
      {"an unindexed point is left out", {3, 2, 1}, {0, 0, 0, 1}, {2, kKtCollisionEpsilon, 3, 1}},
      {"one point: every axis widened",
       {4},
       {-50, 9, -50, 1},
       {-50 + kKtCollisionEpsilon, 9 + kKtCollisionEpsilon, -50 + kKtCollisionEpsilon, 1}},
  };
  for (const Case& c : cases) {
    KtStripMesh mesh;
    const char* reason = "";
    ASSERT_TRUE(BuildMeshShape(&mesh, int32_t(c.indices.size()), c.indices.data(), points, 5, &reason)) << c.what;
    EXPECT_EQ(mesh.index_count, int32_t(c.indices.size())) << c.what;
    EXPECT_FLOAT_EQ(mesh.bounds.minimum.x, c.minimum.x) << c.what;
    EXPECT_FLOAT_EQ(mesh.bounds.minimum.y, c.minimum.y) << c.what;
    EXPECT_FLOAT_EQ(mesh.bounds.minimum.z, c.minimum.z) << c.what;
    EXPECT_FLOAT_EQ(mesh.bounds.maximum.x, c.maximum.x) << c.what;
    EXPECT_FLOAT_EQ(mesh.bounds.maximum.y, c.maximum.y) << c.what;
    EXPECT_FLOAT_EQ(mesh.bounds.maximum.z, c.maximum.z) << c.what;
  }
}

// A piece whose strips name a point it lacks never reaches the tree (the
// narrow phase would read past its points); the others still do.
TEST(BgModelCollisionTest, APieceWithAnIndexPastItsPointsIsRefusedAndLogged) {
  const KtVector points[4] = {{0, 0, 0, 1}, {2, 0, 0, 1}, {0, 0, 2, 1}, {2, 0, 2, 1}};
  const uint16_t good[4] = {0, 1, 2, 3};
  const uint16_t past[4] = {0, 1, 2, 4};
  const uint16_t none[2] = {0xFFFF, 0xFFFF};
  struct Case {
    const char* what;
    std::vector<BgCollisionPiece> pieces;
    uint32_t kept;
    int logged;
    const char* reason;
  } cases[] = {
      {"the bad piece left out", {{nullptr, 4, good, points, 4}, {nullptr, 4, past, points, 4}}, 1, 1,
       "piece 1 of \"\" refused (an index past its points)"},
      {"a point count short of the strips", {{nullptr, 4, good, points, 3}}, 0, 1, "an index past its points"},
      {"strips without a point", {{nullptr, 2, none, points, 4}}, 0, 1, "(no points)"},
      {"every piece good", {{nullptr, 4, good, points, 4}, {nullptr, 3, past, points, 4}}, 2, 0, ""},
  };
  for (const Case& c : cases) {
    BgModelCollision collision;
    ASSERT_EQ(collision.BuildGround(), 1);
    int32_t built = -1;
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      built = collision.BuildStagePieces(c.pieces.data(), uint32_t(c.pieces.size()));
    });
    EXPECT_EQ(built, c.kept != 0 ? 1 : 0) << c.what;
    EXPECT_EQ(collision.GetCount(), c.kept) << c.what;
    size_t lines = 0;
    for (size_t at = log.find("stage collision: piece"); at != std::string::npos;
         at = log.find("stage collision: piece", at + 1))
      ++lines;
    EXPECT_EQ(lines, size_t(c.logged)) << c.what << ": " << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << c.what << ": " << log;
    // Nothing kept: the ground stays.
    const std::map<int32_t, int32_t> kept =
        c.kept == 0 ? std::map<int32_t, int32_t>{{kKtCollisionEntryTriangle, 32768}}
                    : std::map<int32_t, int32_t>{{kKtCollisionEntryStripMesh, int32_t(c.kept)}};
    EXPECT_EQ(KindCounts(collision), kept) << c.what;
  }
}

// Parts by name: an object's node door01 switches the mesh room|door01_col:shape
// (part door01_col) out of the tree and back, each once; other parts stay.
TEST(BgModelCollisionTest, AnObjectsNodeSwitchesItsNamedCollisionParts) {
  char part[256];
  struct Name {
    const char* owner;
    const char* part;
  } names[] = {{"room|door01_col:shape", "door01_col"}, {"door01_col", "door01_col"}, {"a|b|c:d:e", "c"},
               {"plain:", "plain"}, {"", ""}};
  for (const Name& n : names) {
    BgModelCollision::MakePartName(n.owner, part);
    EXPECT_STREQ(part, n.part) << n.owner;
  }
  const std::string long_name(400, 'x');
  BgModelCollision::MakePartName(long_name.c_str(), part);
  EXPECT_EQ(std::strlen(part), 255u);

  LoadedModel stage;
  ASSERT_NO_FATAL_FAILURE(Load("collision room|floor_col:shape plane 8 8\n"
                               "collision room|door01_col:shape box 1 2 0.1 at 0 1 3\n"
                               "collision room|door01_col:shape box 1 2 0.1 at 2 1 3\n",
                               &stage));
  BgModelCollision collision;
  // Nothing built yet: refused.
  SceneTreeNode door_source{};
  door_source.name = "stage|door01";
  Kt2ModelSceneTreeNode door{};
  door.source = &door_source;
  const Kt2ModelSceneTreeNode* nodes[1] = {&door};
  EXPECT_EQ(collision.SwitchNodeParts(nodes, 1, 0), 0);
  ASSERT_EQ(collision.BuildStage(*stage.model), 1);
  ASSERT_EQ(collision.GetCount(), 3u);
  EXPECT_EQ(collision.SwitchNodeParts(nodes, 0, 0), 0) << "an empty node list";
  EXPECT_EQ(collision.SwitchNodeParts(nullptr, 1, 0), 0) << "no node list";

  auto strip_meshes = [&] { return KindCounts(collision)[kKtCollisionEntryStripMesh]; };
  EXPECT_EQ(collision.SwitchNodeParts(nodes, 1, 0), 1);
  EXPECT_EQ(strip_meshes(), 1);
  EXPECT_EQ(collision.IsPresent(0), 1);
  EXPECT_EQ(collision.IsPresent(1), 0);
  EXPECT_EQ(collision.IsPresent(2), 0);
  EXPECT_EQ(collision.SwitchNodeParts(nodes, 1, 0), 1) << "twice off takes them out once";
  EXPECT_EQ(strip_meshes(), 1);
  EXPECT_EQ(collision.SwitchNodeParts(nodes, 1, 1), 1);
  EXPECT_EQ(strip_meshes(), 3);
  EXPECT_EQ(collision.SwitchNodeParts(nodes, 1, 1), 1) << "twice on adds them once";
  EXPECT_EQ(strip_meshes(), 3);
  // A door's box is met by a query again once it is back.
  TriangleHits hits;
  const KtAabb at_door{{-0.2f, 0.5f, 2.9f, 1.0f}, {0.2f, 1.5f, 3.1f, 1.0f}};
  QueryTreeAabb(&at_door, collision.GetTree().GetRoot(), &hits);
  EXPECT_EQ(hits.values, std::set<uint64_t>{CollisionTreeValueOf(collision.GetOwner(1))});

  // By name directly: an unknown part matches nothing.
  EXPECT_EQ(collision.DisableParts("door02_col"), 0);
  EXPECT_EQ(collision.EnableParts("door01"), 0) << "the part name is the node's with _col";
  EXPECT_EQ(collision.DisableParts("floor_col"), 1);
  EXPECT_EQ(strip_meshes(), 2);
  // The next build brings every part back; a clear refuses switches.
  ASSERT_EQ(collision.BuildStage(*stage.model), 1);
  EXPECT_EQ(strip_meshes(), 3);
  collision.Clear();
  EXPECT_EQ(collision.SwitchNodeParts(nodes, 1, 1), 0);
  EXPECT_EQ(collision.EnableParts("floor_col"), 0);
}

// The game's collision mesh carries its flags word (the surface kind) from
// the data; the stage's records answer it through their owners.
TEST(BgModelCollisionTest, TheOwnersCarryTheirFlagsWord) {
  std::string error;
  SrdImages images;
  ASSERT_TRUE(BuildModelFromDescription("collision paving plane 4 4 flags 0x40\n"
                                        "collision walls box 1 1 1 at 3 0 0\n",
                                        "", nullptr, &images, &error))
      << error;
  Kt2ResourceFile file;
  ASSERT_TRUE(Kt2ResourceFile::Load(&file, images.srd.data(), images.srd.size(),
                                    images.srdi.empty() ? nullptr : images.srdi.data(), images.srdi.size(),
                                    images.srdv.empty() ? nullptr : images.srdv.data(), images.srdv.size(),
                                    Kt2ResourceFactory::GetInstance()));
  Kt2Model model(Op::ModelItemFactory::GetInstance(), 0);
  ASSERT_EQ(model.AddResourceFile(&file, nullptr, 0), 1);
  model.Rebuild();
  BgModelCollision collision;
  ASSERT_EQ(collision.BuildStage(model), 1);
  ASSERT_EQ(collision.GetCount(), 2u);
  std::map<std::string, uint32_t> flags;
  for (uint32_t i = 0; i < collision.GetCount(); ++i) {
    flags[BgModelCollision::OwnerName(collision.GetOwner(i))] = BgModelCollision::OwnerFlags(collision.GetOwner(i));
  }
  EXPECT_EQ(flags, (std::map<std::string, uint32_t>{{"paving", 0x40u}, {"walls", 0u}}));
}

TEST(BgModelCollisionTest, CollisionLinesOfADescriptionAreRefusedWithTheirReason) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"collision c box 1 1 1 turn 10 turn 5\n", "one \"turn\""},
      {"collision c box 1 1 1 at 0 0 0 at 1 1 1\n", "one \"at\""},
      {"collision c box 1 1 1 spin 10\n", "unknown collision option \"spin\""},
      {"collision c box 1 1 1 turn\n", ""},
      {"collision c plane 0 1\n", "a size above 0"},
      {"collision c box 1 1 1 flags\n", ""},
      {"collision c box 1 1 1 flags 0x40 flags 0x40\n", "one \"flags\""},
      {"collision c box 1 1 1 flags 1\ncollision c plane 1 1 flags 2\n", "flags 0x1 already"},
  };
  for (const Case& c : cases) {
    SrdImages images;
    std::string error;
    EXPECT_FALSE(BuildModelFromDescription(c.text, "", nullptr, &images, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
  }
  // Both options in either order.
  SrdImages images;
  std::string error;
  EXPECT_TRUE(BuildModelFromDescription("collision c box 1 1 1 turn 30 at 1 2 3\n", "", nullptr, &images, &error))
      << error;
}

// The engine's vertex colour of 0xAARRGGBB (red in the lowest byte).
uint32_t Packed(uint32_t argb) { return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16); }

TEST(BgModelCollisionTest, DebugLinesOutlineTheCellsAndEveryTriangleOfAPiece) {
  LoadedModel stage;
  ASSERT_NO_FATAL_FAILURE(Load("collision crate box 1 1 1 at -5 0.5 -1.5\n", &stage));
  BgModelCollision collision;
  ASSERT_EQ(collision.BuildStage(*stage.model), 1);
  std::vector<BgCollisionLineVertex> lines;
  collision.MakeDebugLines(&lines, BgModelCollision::kMaxLineVertices);
  std::map<uint32_t, size_t> by_colour;
  for (const BgCollisionLineVertex& v : lines) ++by_colour[v.colour];
  // A box's six faces are strips of two triangles: 12 triangles of 3 edges.
  EXPECT_EQ(by_colour[Packed(BgModelCollision::EntryColour(kKtCollisionEntryStripMesh))], 12u * 3u * 2u);
  // The one cell holding the piece: its box's 12 edges.
  EXPECT_EQ(by_colour[Packed(BgModelCollision::kCellColour)], 12u * 2u);
  EXPECT_EQ(by_colour.size(), 2u);
  for (const BgCollisionLineVertex& v : lines) {
    EXPECT_GE(v.position[0], -5.5f - 1e-3f);
    EXPECT_LE(v.position[0], -4.5f + 1e-3f);
  }
  // A cap on the vertices keeps whole lines under it.
  collision.MakeDebugLines(&lines, 11);
  EXPECT_EQ(lines.size(), 10u);
}

TEST(BgModelCollisionTest, TheJobBuildsByModeAndHandsOverItsLines) {
  LoadedModel stage;
  ASSERT_NO_FATAL_FAILURE(Load(kStage, &stage));
  BgModelCollision collision;
  BgModelCollisionJob job;
  job.SetLinesWanted(true);
  // Without a job server a push runs at once.
  ASSERT_TRUE(job.Start(&collision, 1, nullptr));
  job.Finish();
  EXPECT_FALSE(job.IsBusy());
  EXPECT_EQ(KindCounts(collision)[kKtCollisionEntryTriangle], 32768);
  ASSERT_TRUE(job.HasNewLines());
  EXPECT_GT(job.TakeLines().size(), size_t(32768) * 6);
  EXPECT_FALSE(job.HasNewLines());

  ASSERT_TRUE(job.Start(&collision, 2, stage.model.get()));
  job.Finish();
  EXPECT_EQ(collision.IsBuilt(), 1);
  EXPECT_EQ(KindCounts(collision), (std::map<int32_t, int32_t>{{kKtCollisionEntryStripMesh, 3}}));
  ASSERT_TRUE(job.Start(&collision, 3, nullptr));
  job.Finish();
  EXPECT_EQ(collision.IsBuilt(), 0);
  EXPECT_EQ(KindCounts(collision), (std::map<int32_t, int32_t>{{kKtCollisionEntryTriangle, 32768}}));
  // An unknown mode does nothing and makes no lines.
  job.TakeLines();
  ASSERT_TRUE(job.Start(&collision, 7, nullptr));
  job.Finish();
  EXPECT_FALSE(job.HasNewLines());
  EXPECT_EQ(KindCounts(collision)[kKtCollisionEntryTriangle], 32768);
}

}  // namespace
