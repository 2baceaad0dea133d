// Scene trees: world matrices and boxes recomputed only below changed nodes,
// attachment of one tree to another's node, culling by cull jobs and by
// plane sets, and draws through draw jobs equal to direct draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <tuple>
#include <vector>

#include "graphics/frustum.h"
#include "kernel/job_function_call.h"
#include "kernel/job_server.h"
#include "kernel/matrix_functions.h"
#include "kernel/string_hash.h"
#include "model/kt2_model.h"
#include "model/kt2_model_animation.h"
#include "model/kt2_model_items.h"
#include "model/kt2_model_mesh.h"
#include "model/kt2_model_scene.h"
#include "model/kt2_model_scene_tree.h"
#include "model/model_test_support.h"
#include "resource/model_data.h"
#include "resource/resource_item.h"
#include "support/job_server_fixture.h"

namespace kt2_model_scene_tree_test {

namespace {

using q7test::LoadModelDescription;

// Every mesh the trees hand over, from whatever thread draws them.
class RecordingDrawer : public Kt2IModelMeshDrawer {
 public:
  void DrawMesh(KtEnv*, Kt2ModelMesh* mesh, const Kt2ModelSceneTree& tree, const Kt2ModelSceneTreeNode& node,
                const Kt2ModelDrawMatrices& matrices, const Kt2ModelSceneTreeDrawRecord& record) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A draw that culls by the cull jobs' marks must never pass a node its job has not marked.
    if (record.cull_mode == 0 && (record.flags & Kt2ModelSceneTreeDrawRecord::kCulling) != 0 &&
        (!tree.IsNodeDone(record.cull_view, node.index) || tree.IsNodeCulled(record.cull_view, node.index))) {
      ++unmarked;
    }
    draws.emplace_back(node.source->name, mesh->GetResource()->GetName(), matrices.world.m[3][0]);
    threads.push_back(std::this_thread::get_id());
  }
  // Whether every draw so far was made on `thread`.
  bool AllOn(std::thread::id thread) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::all_of(threads.begin(), threads.end(), [&](std::thread::id t) { return t == thread; });
  }
  std::vector<std::string> Names() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> names;
    for (const auto& d : draws) names.push_back(std::get<0>(d) + "/" + std::get<1>(d));
    std::sort(names.begin(), names.end());
    return names;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    draws.clear();
    threads.clear();
  }
  std::vector<std::tuple<std::string, std::string, float>> draws;
  std::vector<std::thread::id> threads;
  int unmarked = 0;

 private:
  std::mutex mutex_;
};

struct ModelFixture {
  explicit ModelFixture(const std::string& text) : loaded(LoadModelDescription(text)), model(nullptr, 0) {
    if (loaded == nullptr) return;
    model.AddResourceFile(&loaded->file, nullptr, 0);
    model.SetMeshDrawer(&drawer);
    model.Rebuild();
  }
  Kt2ModelSceneTree* Tree(const char* name) { return model.FindSceneTree(KtStringHash(name)); }
  // Before the model: the model tells its drawer when it goes.
  RecordingDrawer drawer;
  std::unique_ptr<q7test::LoadedModelFile> loaded;
  Kt2Model model;
};

// Moves a node by a new local matrix, as an animation would.
void MoveNode(Kt2ModelSceneTreeNode* node, float x, float y, float z) {
  node->local->m[3][0] = x;
  node->local->m[3][1] = y;
  node->local->m[3][2] = z;
  node->state |= Kt2ModelSceneTreeNode::kLocalChanged;
  node->MarkChanged();
}

const char kYard[] = R"(
mesh crate box 1 1 1 group crates
mesh lamp sphere 0.5 group lamps
node yard
node left parent yard translate -3 0 0
node crate_l parent left mesh crate
node right parent yard translate 3 0 0
node crate_r parent right mesh crate
node lamp_r parent right translate 0 2 0 mesh lamp
)";

TEST(Kt2ModelSceneTree, WorldMatricesAndBoxesFollowTheHierarchy) {
  ModelFixture f(kYard);
  Kt2ModelSceneTree* tree = f.Tree("scene");
  ASSERT_NE(tree, nullptr);
  const Kt2ModelSceneTreeNode* lamp = tree->FindNode("lamp_r");
  EXPECT_FLOAT_EQ(lamp->world->m[3][0], 3.0f);
  EXPECT_FLOAT_EQ(lamp->world->m[3][1], 2.0f);
  const Kt2ModelSceneTreeNode* yard = tree->FindNode("yard");
  EXPECT_FLOAT_EQ(yard->box_minimum.x, -3.5f);
  EXPECT_FLOAT_EQ(yard->box_maximum.x, 3.5f);
  EXPECT_FLOAT_EQ(yard->box_maximum.y, 2.5f);
  EXPECT_EQ(yard->kinds, Kt2ModelSceneTreeNode::kKindMesh);
  EXPECT_EQ(yard->mask_bits, 0x3u);  // crates group 0, lamps group 1
  EXPECT_EQ(tree->FindNode("left")->mask_bits, 0x1u);
  EXPECT_EQ(tree->FindNode("left")->skip, tree->FindNode("right"));
  EXPECT_EQ(tree->FindNode("lamp_r")->skip, nullptr);
  EXPECT_EQ(yard->state & (Kt2ModelSceneTreeNode::kLocalChanged | Kt2ModelSceneTreeNode::kDescendantChanged), 0u);
}

TEST(Kt2ModelSceneTree, OnlyChangedSubtreesAreRecomputed) {
  ModelFixture f(kYard);
  Kt2ModelSceneTree* tree = f.Tree("scene");
  // A planted value in the left subtree shows whether it was computed again.
  tree->FindNode("crate_l")->world->m[3][2] = 99.0f;
  MoveNode(tree->FindNode("lamp_r"), 0, 5, 0);
  f.model.UpdateWorldMatrices();
  EXPECT_FLOAT_EQ(tree->FindNode("crate_l")->world->m[3][2], 99.0f);  // left untouched
  EXPECT_FLOAT_EQ(tree->FindNode("lamp_r")->world->m[3][1], 5.0f);
  // The right node's own matrix did not change; its box is rebuilt from its children.
  const Kt2ModelSceneTreeNode* right = tree->FindNode("right");
  EXPECT_FLOAT_EQ(right->box_maximum.y, 5.5f);
  EXPECT_FLOAT_EQ(right->box_minimum.y, -0.5f);
  EXPECT_FLOAT_EQ(tree->FindNode("yard")->box_maximum.y, 5.5f);
  // Moving a parent carries its whole subtree.
  MoveNode(tree->FindNode("left"), -6, 0, 0);
  f.model.UpdateWorldMatrices();
  EXPECT_FLOAT_EQ(tree->FindNode("crate_l")->world->m[3][0], -6.0f);
  EXPECT_FLOAT_EQ(tree->FindNode("crate_l")->world->m[3][2], 0.0f);
  EXPECT_FLOAT_EQ(tree->FindNode("yard")->box_minimum.x, -6.5f);
}

TEST(Kt2ModelSceneTree, SharedWorldRootsUseTheIdentityAndIdentitySubtreesShareMatrices) {
  ModelFixture f(R"(
mesh m box 1 1 1
node top shared translate 5 0 0 mesh m
node plain parent top
node leaf parent plain mesh m
)");
  Kt2ModelSceneTree* tree = f.Tree("scene");
  // A root with a static local and a shared world takes the identity, not its local.
  EXPECT_FLOAT_EQ(tree->FindNode("top")->world->m[3][0], 0.0f);
  EXPECT_NE(tree->FindNode("plain")->state & Kt2ModelSceneTreeNode::kSharedMatrices, 0u);
  EXPECT_EQ(tree->FindNode("leaf")->state & Kt2ModelSceneTreeNode::kSharedMatrices, 0u);
}

TEST(Kt2ModelSceneTree, ATreeWithTwoRootsReachesOnlyTheFirst) {
  ModelFixture f(R"(
mesh m box 1 1 1
node first mesh m
node inner parent first mesh m
)");
  Kt2ModelSceneTree* tree = f.Tree("scene");
  ASSERT_EQ(tree->GetNodeCount(), 2u);
  f.model.SetOptions(0);
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"first/m", "inner/m"}));
  // The description writer allows one root; a second one is refused there.
  std::string error;
  SrdImages images;
  EXPECT_FALSE(BuildModelFromDescription("node a\nnode b\n", "", nullptr, &images, &error));
  EXPECT_NE(error.find("2 root nodes"), std::string::npos) << error;
}

TEST(Kt2ModelSceneTree, AttachedTreesFollowTheirNodeAndLongPrefixesAreRefused) {
  ModelFixture f(R"(
mesh m box 1 1 1
tree quay
node ground
node quay|hook parent ground translate 0 4 0
tree cargo
node net mesh m
)");
  Kt2ModelSceneTree* cargo = f.Tree("cargo");
  ASSERT_NE(cargo, nullptr);
  EXPECT_NE(cargo->SetAttachName("quay|hook"), nullptr);
  f.model.UpdateWorldMatrices();
  EXPECT_FLOAT_EQ(cargo->GetNode(0)->world->m[3][1], 4.0f);
  // Unchanged attach node: the root keeps its matrix and its flags.
  f.model.UpdateWorldMatrices();
  EXPECT_EQ(cargo->GetNode(0)->state & Kt2ModelSceneTreeNode::kLocalChanged, 0u);
  EXPECT_EQ(cargo->SetAttachName("cargo|x"), nullptr);  // its own tree
  EXPECT_EQ(cargo->SetAttachName("quay|nothing"), nullptr);
  const std::string long_name = std::string(128, 'q') + "|hook";
  EXPECT_EQ(cargo->SetAttachName(long_name.c_str()), nullptr);
  EXPECT_EQ(cargo->GetAttachNode(), nullptr);
}

// Five crates in a row along x; the view sees x from -5 to 5, y from -5 to 5, z from 0 to 10.
std::string Row() {
  std::string text = "mesh crate box 1 1 1 group crates\nnode row translate 0 0 5\n";
  const float xs[] = {-20.0f, -4.9f, 0.0f, 4.9f, 20.0f};
  for (int i = 0; i < 5; ++i) {
    text += "node c" + std::to_string(i) + " parent row translate " + std::to_string(xs[i]) + " 0 0 mesh crate\n";
  }
  return text;
}

KtFrustum ViewBox() {
  KtMatrix view_projection;
  MatrixIdentity(&view_projection);
  view_projection.m[0][0] = 0.2f;
  view_projection.m[1][1] = 0.2f;
  view_projection.m[2][2] = 0.1f;
  KtFrustum frustum;
  FrustumFromViewProjection(&frustum, view_projection);
  return frustum;
}

TEST(Kt2ModelSceneTree, CullJobsMarkNodesAndDrawsSkipTheCulledOnes) {
  EnsureTestJobServer();
  ModelFixture f(Row());
  Kt2ModelSceneTree* tree = f.Tree("scene");
  const KtFrustum frustum = ViewBox();
  f.model.SetCullViewCount(2);
  f.model.SetCullViewMatrices(1, nullptr, nullptr);
  f.model.SetCullViewFrustum(1, frustum);
  f.model.SetCulling(1);
  f.model.SetCullViewIndex(1);
  f.model.PostCullJobs();
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  f.model.WaitJobs();
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"c1/crate", "c2/crate", "c3/crate"}));
  EXPECT_EQ(f.drawer.unmarked, 0);
  EXPECT_TRUE(tree->IsNodeCulled(1, tree->FindNode("c0")->index));
  EXPECT_FALSE(tree->IsNodeCulled(1, tree->FindNode("c2")->index));
  for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) EXPECT_TRUE(tree->IsNodeDone(1, i));
  // View 0 is off: no job, and its row stays unmarked.
  EXPECT_FALSE(tree->IsNodeDone(0, 0));
  // The next frame's clear takes row 1's marks of this frame too, though
  // nothing culls by view 1 any more.
  f.model.SetCullViewCount(1);
  f.model.PostCullJobs();
  f.model.WaitJobs();
  for (uint32_t r = 0; r < Kt2ModelSceneTree::kMaxCullViews; ++r) {
    for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) {
      EXPECT_FALSE(tree->IsNodeDone(r, i)) << r << " " << i;
      EXPECT_FALSE(tree->IsNodeCulled(r, i)) << r << " " << i;
    }
  }
}

// Drawing through jobs, the row is culled by the draw job that reads it: no
// cull job runs before the draw (nothing marks the row), and the draw marks it.
TEST(Kt2ModelSceneTree, AModelDrawingThroughJobsHasItsDrawJobCullTheRow) {
  EnsureTestJobServer();
  ModelFixture f(Row());
  Kt2ModelSceneTree* tree = f.Tree("scene");
  f.model.SetOptions(Kt2Model::kOptionDrawJobs);
  f.model.SetCullViewCount(1);
  f.model.SetCullViewMatrices(0, nullptr, nullptr);
  f.model.SetCullViewFrustum(0, ViewBox());
  f.model.SetCulling(1);
  f.model.PostCullJobs();
  f.model.WaitJobs();
  EXPECT_FALSE(tree->IsNodeDone(0, 0));
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  f.model.WaitJobs();
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"c1/crate", "c2/crate", "c3/crate"}));
  EXPECT_EQ(f.drawer.unmarked, 0);
  for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) EXPECT_TRUE(tree->IsNodeDone(0, i));
  // Drawn directly, the row's cull job is posted and runs without a draw.
  f.model.SetOptions(0);
  f.model.PostCullJobs();
  f.model.WaitJobs();
  for (uint32_t i = 0; i < tree->GetNodeCount(); ++i) EXPECT_TRUE(tree->IsNodeDone(0, i));
}

TEST(Kt2ModelSceneTree, ADrawByAViewWithoutACullJobDrawsUnculledInsteadOfWaiting) {
  ModelFixture f(Row());
  f.model.SetOptions(0);
  f.model.SetCullViewCount(1);
  f.model.SetCulling(1);
  f.model.PostCullJobs();  // clears the marks; view 0 is off, so nothing will mark them
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  EXPECT_EQ(f.drawer.Names().size(), 5u);
}

TEST(Kt2ModelSceneTree, PlaneSetsCullAndAFullyInsideNodeIsNotTestedBelow) {
  ModelFixture f(Row());
  f.model.SetOptions(0);
  const KtFrustum planes = ViewBox();
  f.model.GetModelScene()->SetUserPointer0(&planes);
  f.model.SetCulling(1);
  f.model.SetCullMode(2);
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"c1/crate", "c2/crate", "c3/crate"}));
  // The extra matrix moves the planes: ten times wider, the row lies fully inside.
  f.drawer.Clear();
  KtMatrix widen;
  MatrixIdentity(&widen);
  widen.m[0][0] = 10.0f;
  f.model.DrawMaskSet1(&widen, nullptr, 0);
  EXPECT_EQ(f.drawer.Names().size(), 5u);
}

TEST(Kt2ModelSceneTree, MaskSetsVisibilityAndFiltersPickTheDrawnMeshes) {
  ModelFixture f(kYard);
  f.model.SetOptions(0);
  f.model.DrawMaskSet0(nullptr, nullptr, 0);
  EXPECT_TRUE(f.drawer.Names().empty());  // mask word 0 starts empty
  f.model.GetModelScene()->SetNodeMask(1, 0, 1);  // lamps in set 0
  f.model.DrawMaskSet0(nullptr, nullptr, 0);
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"lamp_r/lamp"}));
  f.drawer.Clear();
  f.model.GetModelScene()->SetNodeMask(0, 1, 0);  // crates out of set 1
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"lamp_r/lamp"}));
  f.drawer.Clear();
  f.model.GetModelScene()->SetMaskWord(1, 0xFFFFFFFFu);
  Kt2ModelSceneTreeNode* right = f.Tree("scene")->FindNode("right");
  right->draw_flags &= ~uint32_t(Kt2ModelSceneTreeNode::kVisible);
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"crate_l/crate"}));  // a hidden node hides its subtree
  f.drawer.Clear();
  f.model.SetVisibilityFlag(0);
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  EXPECT_EQ(f.drawer.Names().size(), 3u);
  f.drawer.Clear();
  f.model.SetNodeMaskFilter(2);  // no node carries filter bit 1
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  EXPECT_TRUE(f.drawer.Names().empty());
}

// Many trees of many nodes: culled and drawn on the draw workers, the same
// meshes come out as drawn directly.
TEST(Kt2ModelSceneTree, DrawsThroughJobsEqualDirectDraws) {
  EnsureTestJobServer();
  std::string text = "mesh crate box 1 1 1 group crates\n";
  for (int t = 0; t < 6; ++t) {
    text += "tree t" + std::to_string(t) + "\nnode r" + std::to_string(t) + "\n";
    for (int i = 0; i < 300; ++i) {
      text += "node n" + std::to_string(t) + "_" + std::to_string(i) + " parent r" + std::to_string(t) +
              " translate " + std::to_string(i % 30 - 15) + " " + std::to_string(i / 30 - 5) + " 5 mesh crate\n";
    }
  }
  ModelFixture f(text);
  const KtFrustum frustum = ViewBox();
  f.model.SetCullViewCount(1);
  f.model.SetCullViewMatrices(0, nullptr, nullptr);
  f.model.SetCullViewFrustum(0, frustum);
  f.model.SetCulling(1);
  std::vector<std::string> direct;
  for (int round = 0; round < 3; ++round) {
    f.drawer.Clear();
    f.model.SetOptions(round == 0 ? 0u : uint32_t(Kt2Model::kOptionDrawJobs));
    f.model.PostCullJobs();
    f.model.DrawMaskSet1(nullptr, nullptr, 0);
    f.model.WaitJobs();
    if (round == 0) {
      direct = f.drawer.Names();
      EXPECT_GT(direct.size(), 100u);
      EXPECT_LT(direct.size(), 6u * 300u);
    } else {
      EXPECT_EQ(f.drawer.Names(), direct);
    }
  }
  EXPECT_EQ(f.drawer.unmarked, 0);
}

// One view box over the trees, culling on.
void CullByViewBox(ModelFixture& f) {
  f.model.SetCullViewCount(1);
  f.model.SetCullViewMatrices(0, nullptr, nullptr);
  f.model.SetCullViewFrustum(0, ViewBox());
  f.model.SetCulling(1);
}

// A draw batch gathers the trees' draw jobs and posts them as a few runs:
// what they draw equals the direct draws, each run keeps the trees in the
// order they were drawn, and a wait on the gathering thread posts the batch
// first rather than sleeping on draws nobody posted.
TEST(Kt2ModelSceneTree, DrawsThroughABatchEqualDirectDrawsInTreeOrder) {
  EnsureTestJobServer();
  std::string text = "mesh crate box 1 1 1 group crates\n";
  for (int t = 0; t < 9; ++t) {
    text += "tree t" + std::to_string(t) + "\nnode r" + std::to_string(t) + "\n";
    for (int i = 0; i < 40; ++i) {
      text += "node n" + std::to_string(t) + "_" + std::to_string(i) + " parent r" + std::to_string(t) +
              " translate " + std::to_string(i % 8 - 4) + " " + std::to_string(i / 8 - 2) + " 5 mesh crate\n";
    }
  }
  ModelFixture f(text);
  CullByViewBox(f);
  f.model.SetOptions(0);
  f.model.PostCullJobs();
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  f.model.WaitJobs();
  const std::vector<std::string> direct = f.drawer.Names();
  ASSERT_GT(direct.size(), 9u);
  // The trees' order of a thread's draws: the tree of each draw, in order.
  const auto tree_runs = [&] {
    std::vector<std::string> runs;
    for (const auto& d : f.drawer.draws) {
      const std::string tree = std::get<0>(d).substr(1, std::get<0>(d).find('_') - 1);
      if (runs.empty() || runs.back() != tree) runs.push_back(tree);
    }
    return runs;
  };
  const std::vector<std::string> direct_order = tree_runs();
  ASSERT_EQ(direct_order.size(), 9u);
  const struct {
    int32_t jobs;
    uint32_t posted;
  } kCases[] = {{1, 1}, {3, 3}, {4, 4}, {20, 9}};
  for (const auto& c : kCases) {
    f.drawer.Clear();
    f.model.SetOptions(Kt2Model::kOptionDrawJobs);
    {
      Kt2ModelSceneTreeDrawBatch batch(c.jobs);
      EXPECT_EQ(Kt2ModelSceneTreeDrawBatch::GetCurrent(), &batch);
      f.model.PostCullJobs();
      f.model.DrawMaskSet1(nullptr, nullptr, 0);
      EXPECT_EQ(batch.GetGatheredCount(), 9u) << c.jobs;
      // Waited for inside the batch: posted first, then waited.
      f.model.WaitJobs();
      EXPECT_EQ(batch.GetGatheredCount(), 0u);
      EXPECT_EQ(batch.GetPostedJobCount(), c.posted) << c.jobs;
    }
    EXPECT_EQ(Kt2ModelSceneTreeDrawBatch::GetCurrent(), nullptr);
    EXPECT_EQ(f.drawer.Names(), direct) << c.jobs;
    if (c.jobs == 1) {
      // One run: the nine trees drawn in the order the model drew them directly.
      EXPECT_EQ(tree_runs(), direct_order);
    }
  }
  // The batch's own wait: every tree's draws are done when it returns (over
  // rounds, as an early return shows only when a run is slow), and a wait
  // with nothing posted, or a second one, returns at once.
  for (int round = 0; round < 20; ++round) {
    f.drawer.Clear();
    Kt2ModelSceneTreeDrawBatch batch(4);
    batch.Wait();
    f.model.PostCullJobs();
    f.model.DrawMaskSet1(nullptr, nullptr, 0);
    batch.Wait();
    EXPECT_EQ(batch.GetGatheredCount(), 0u);
    ASSERT_EQ(f.drawer.Names(), direct) << "round " << round;
    batch.Wait();
  }
  // Draws gathered and never waited for are posted when the batch closes.
  f.drawer.Clear();
  {
    Kt2ModelSceneTreeDrawBatch batch(2);
    f.model.PostCullJobs();
    f.model.DrawMaskSet1(nullptr, nullptr, 0);
  }
  f.model.WaitJobs();
  EXPECT_EQ(f.drawer.Names(), direct);
  EXPECT_EQ(f.drawer.unmarked, 0);
}

// Nine trees of `nodes` meshed nodes each, in rows before a view box.
std::string NineTrees(int32_t nodes) {
  std::string text = "mesh crate box 1 1 1 group crates\n";
  for (int t = 0; t < 9; ++t) {
    text += "tree t" + std::to_string(t) + "\nnode r" + std::to_string(t) + "\n";
    for (int i = 0; i < nodes; ++i) {
      text += "node n" + std::to_string(t) + "_" + std::to_string(i) + " parent r" + std::to_string(t) +
              " translate " + std::to_string(i % 8 - 4) + " " + std::to_string(i / 8 % 5 - 2) + " 5 mesh crate\n";
    }
  }
  return text;
}

// A default batch makes a run for the posting thread and one more for each
// worker its trees' nodes are worth a wake-up for: trees too small for a
// worker are drawn on the posting thread alone, with no job, and larger ones
// are shared with the workers. Either way the draws equal the direct draws.
TEST(Kt2ModelSceneTree, ADefaultBatchDrawsOnThePostingThreadUnlessItsTreesAreWorthAWorker) {
  EnsureTestJobServer();
  const int32_t workers = KtJobServer::GetInstance()->cpu_thread(kKtJobClassDraw)->thread_count();
  ASSERT_GE(workers, 2);
  const struct {
    int32_t nodes;  // a tree's meshed nodes
    uint32_t runs;
  } kCases[] = {
      {40, 1},   // 369 nodes in all
      {700, 3},  // 6,309: the poster and both workers (two runs' worth of nodes and more)
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.nodes);
    ModelFixture f(NineTrees(c.nodes));
    CullByViewBox(f);
    f.model.SetOptions(0);
    f.model.PostCullJobs();
    f.model.DrawMaskSet1(nullptr, nullptr, 0);
    f.model.WaitJobs();
    const std::vector<std::string> direct = f.drawer.Names();
    ASSERT_GT(direct.size(), 9u);
    f.model.SetOptions(Kt2Model::kOptionDrawJobs);
    for (int round = 0; round < 5; ++round) {
      f.drawer.Clear();
      Kt2ModelSceneTreeDrawBatch batch;
      f.model.PostCullJobs();
      f.model.DrawMaskSet1(nullptr, nullptr, 0);
      batch.Wait();
      EXPECT_EQ(batch.GetPostedJobCount(), c.runs);
      EXPECT_GE(batch.GetRunsDrawnHere(), 1u);
      if (c.runs == 1) {
        EXPECT_TRUE(f.drawer.AllOn(std::this_thread::get_id()));
      }
      ASSERT_EQ(f.drawer.Names(), direct) << "round " << round;
      EXPECT_EQ(f.drawer.unmarked, 0);
    }
  }
}

// The posting thread does not sleep on runs that no worker has started: with
// every draw worker busy, a batch's wait draws all its runs itself and
// returns, and the jobs of those runs find them drawn when a worker comes.
TEST(Kt2ModelSceneTree, ABatchWaitDrawsTheRunsNoWorkerHasTaken) {
  EnsureTestJobServer();
  const int32_t workers = KtJobServer::GetInstance()->cpu_thread(kKtJobClassDraw)->thread_count();
  ModelFixture f(NineTrees(40));
  CullByViewBox(f);
  f.model.SetOptions(0);
  f.model.PostCullJobs();
  f.model.DrawMaskSet1(nullptr, nullptr, 0);
  const std::vector<std::string> direct = f.drawer.Names();
  f.drawer.Clear();
  // Every draw worker held by a job until the batch has been waited for
  // (or for ten seconds, so that a wait that sleeps fails rather than hangs).
  struct Blockers {
    std::mutex lock;
    std::condition_variable changed;
    int32_t running = 0;
    bool open = false;
  } blockers;
  auto block = [](void* data, KtRenderState*) {
    auto* b = static_cast<Blockers*>(data);
    std::unique_lock<std::mutex> hold(b->lock);
    ++b->running;
    b->changed.notify_all();
    b->changed.wait_for(hold, std::chrono::seconds(10), [b] { return b->open; });
  };
  for (int32_t i = 0; i < workers; ++i) KtCallDrawFunctionJob("block", block, &blockers);
  // A push wakes nobody while a running worker is expected to reach the
  // queued jobs soon, and nothing here waits on a ticket: wake them all.
  KtJobServer::GetInstance()->cpu_thread(kKtJobClassDraw)->WakeWorkers(workers);
  {
    std::unique_lock<std::mutex> hold(blockers.lock);
    ASSERT_TRUE(blockers.changed.wait_for(hold, std::chrono::seconds(10), [&] { return blockers.running == workers; }));
  }
  f.model.SetOptions(Kt2Model::kOptionDrawJobs);
  const auto start = std::chrono::steady_clock::now();
  {
    Kt2ModelSceneTreeDrawBatch batch(4);
    f.model.PostCullJobs();
    f.model.DrawMaskSet1(nullptr, nullptr, 0);
    batch.Wait();
    EXPECT_EQ(batch.GetPostedJobCount(), 4u);
    EXPECT_EQ(batch.GetRunsDrawnHere(), 4u);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(f.drawer.AllOn(std::this_thread::get_id()));
  EXPECT_EQ(f.drawer.Names(), direct);
  {
    std::lock_guard<std::mutex> hold(blockers.lock);
    blockers.open = true;
  }
  blockers.changed.notify_all();
  KtJobServer::GetInstance()->WaitFrameJobsOfClass(kKtJobClassDraw, 1);
  f.model.WaitJobs();
  EXPECT_EQ(f.drawer.Names(), direct) << "a run was drawn twice";
}

// Models that clear their marks and post their rows between the draws of
// one batch (as a frame does, model by model) leave the batch whole: a
// tree's wait posts the batch only when that tree has a job pending, so
// three models' draws go out as the one run asked for.
TEST(Kt2ModelSceneTree, ABatchStaysWholeWhenModelsPostTheirRowsBetweenItsDraws) {
  EnsureTestJobServer();
  std::vector<std::unique_ptr<ModelFixture>> models;
  for (int i = 0; i < 3; ++i) {
    models.push_back(std::make_unique<ModelFixture>(Row()));
    ModelFixture& f = *models.back();
    f.model.SetCullViewCount(1);
    f.model.SetCullViewMatrices(0, nullptr, nullptr);
    f.model.SetCullViewFrustum(0, ViewBox());
    f.model.SetCulling(1);
    f.model.SetOptions(Kt2Model::kOptionDrawJobs);
  }
  for (int frame = 0; frame < 2; ++frame) {
    Kt2ModelSceneTreeDrawBatch batch(1);
    for (auto& f : models) {
      f->drawer.Clear();
      f->model.PostCullJobs();
      f->model.DrawMaskSet1(nullptr, nullptr, 0);
    }
    EXPECT_EQ(batch.GetGatheredCount(), 3u);
    EXPECT_EQ(batch.GetPostedJobCount(), 0u);
    batch.Wait();
    EXPECT_EQ(batch.GetPostedJobCount(), 1u);
    for (auto& f : models) {
      EXPECT_EQ(f->drawer.Names(), (std::vector<std::string>{"c1/crate", "c2/crate", "c3/crate"}));
      EXPECT_EQ(f->drawer.unmarked, 0);
    }
  }
}

// Whichever reaches a posted row first culls it, its job or a draw: many
// frames of cull jobs racing their draws (through jobs and on this thread)
// draw what the first frame drew and never pass an unmarked node.
TEST(Kt2ModelSceneTree, ACullRunsOnceWhetherItsJobOrItsDrawComesFirst) {
  EnsureTestJobServer();
  std::string text = "mesh crate box 1 1 1 group crates\nnode r\n";
  for (int i = 0; i < 200; ++i) {
    text += "node n" + std::to_string(i) + " parent r translate " + std::to_string(i % 20 - 10) + " " +
            std::to_string(i / 20 - 5) + " 5 mesh crate\n";
  }
  ModelFixture f(text);
  f.model.SetCullViewCount(1);
  f.model.SetCullViewMatrices(0, nullptr, nullptr);
  f.model.SetCullViewFrustum(0, ViewBox());
  f.model.SetCulling(1);
  std::vector<std::string> first;
  for (int frame = 0; frame < 60; ++frame) {
    f.drawer.Clear();
    f.model.SetOptions(frame % 3 == 0 ? 0u : uint32_t(Kt2Model::kOptionDrawJobs));
    f.model.PostCullJobs();
    f.model.DrawMaskSet1(nullptr, nullptr, 0);
    f.model.WaitJobs();
    if (frame == 0) {
      first = f.drawer.Names();
      ASSERT_GT(first.size(), 10u);
      ASSERT_LT(first.size(), 200u);
    } else {
      ASSERT_EQ(f.drawer.Names(), first) << "frame " << frame;
    }
  }
  EXPECT_EQ(f.drawer.unmarked, 0);
}

}  // namespace

namespace {

// The model's own animation turns the lamp post's sign arm and hides its banner.
TEST(Kt2ModelAnimationOnTrees, KeysDriveNodePosesAndVisibility) {
  ModelFixture f(R"(
mesh post box 0.2 3 0.2 group post
mesh flag strip 1 0.2 4 group sign
node lamp_post mesh post
node sign_arm parent lamp_post translate 0 1.2 0
node banner parent sign_arm translate 0.5 0 0 mesh flag
animation 30
key sign_arm 0 rotate 0 0 0
key sign_arm 15 rotate 0 90 0
key sign_arm 30 rotate 0 180 0
visible banner 0 1
visible banner 16 1
visible banner 17 0
)");
  f.model.SetOptions(0);
  Kt2ModelAnimation* animation = f.model.CreateAnimation(2, 64, 16);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(f.model.GetAnimation(), animation);
  Kt2ModelSceneTree* tree = f.Tree("scene");
  const Kt2ModelSceneTreeNode* banner = tree->FindNode("banner");
  struct Frame {
    int frame;
    float banner_x, banner_z;
    bool banner_drawn;
  };
  // The banner hangs 0.5 along the arm's x; the arm turns 90 degrees about y every 15 frames.
  const Frame kFrames[] = {{0, 0.5f, 0.0f, true}, {15, 0.0f, -0.5f, true}, {30, -0.5f, 0.0f, false}};
  int at = 0;
  for (const Frame& expected : kFrames) {
    while (at < expected.frame) {
      f.model.UpdateAnimation();
      ++at;
    }
    animation->GetTrack(0)->play_mode = Kt2ModelAnimation::kOnce;  // hold frame 30 rather than wrap
    f.model.StartAnimation();
    f.model.ApplyAnimation(0);
    f.model.UpdateWorldMatrices();
    SCOPED_TRACE(expected.frame);
    EXPECT_NEAR(banner->world->m[3][0], expected.banner_x, 1e-4);
    EXPECT_NEAR(banner->world->m[3][2], expected.banner_z, 1e-4);
    f.drawer.Clear();
    f.model.DrawMaskSet1(nullptr, nullptr, 0);
    const std::vector<std::string> names = f.drawer.Names();
    EXPECT_EQ(std::count(names.begin(), names.end(), "banner/flag") == 1, expected.banner_drawn);
  }
}

}  // namespace

}  // namespace kt2_model_scene_tree_test

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "kernel/dynamic_packet.h"
#include "kernel/engine_servers.h"
#include "support/fake_servers.h"
#include "support/scoped_engine_globals.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace kt2_model_scene_tree_test {

namespace {

// Cull mode 1: boxes moved into view space meet the camera's frustum (90
// degrees wide, looking along +z): at z 5 it sees x from -5 to 5.
TEST(Kt2ModelSceneTree, CameraCullingDrawsWhatTheCameraSees) {
  ScopedEngineGlobals globals;
  FakeGraphicServer graphic;
  KtGetEngineServers().graphic = &graphic;
  KtDynamicPacketServer server(1 << 20);
  KtDynamicPacket packet("main", 0x10000);
  KtEnv env("main", &packet);
  env.BeginFrame();
  KtMatrix view;
  MatrixIdentity(&view);
  env.SetViewMatrix(view, nullptr);
  env.SetScreenSize(1000, 1000);
  env.SetProjection(90.0f, 1.0f, 100.0f, 1.0f, 1.0f);
  ModelFixture f(Row());
  Kt2ModelSceneTree* tree = f.Tree("scene");
  Kt2ModelSceneTreeDrawRecord record{};
  record.mask_word = 0xFFFFFFFFu;
  record.node_filter = 1;
  record.flags = Kt2ModelSceneTreeDrawRecord::kCulling;
  record.cull_mode = 1;
  tree->DrawRecord(&env, record);
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"c1/crate", "c2/crate", "c3/crate"}));
  // Moved by the extra matrix 20 to the right, the last crate comes into view instead.
  f.drawer.Clear();
  KtMatrix right;
  MatrixIdentity(&right);
  right.m[3][0] = -20.0f;
  record.extra_matrix = &right;
  tree->DrawRecord(&env, record);
  EXPECT_EQ(f.drawer.Names(), (std::vector<std::string>{"c4/crate"}));
  KtGetEngineServers().graphic = nullptr;
}

}  // namespace

namespace {

TEST(Kt2ModelSceneTree, TheLightPassPlacesLightsOfShownNodes) {
  ModelFixture f(R"(
mesh post box 0.2 3 0.2
light lamp point color 1 1 1
light hidden_lamp point
node lamp_post mesh post
node head parent lamp_post translate 0 2 0 light lamp
node cellar parent lamp_post translate 0 -2 0 hidden light hidden_lamp
)");
  KtMatrix lift;
  MatrixIdentity(&lift);
  lift.m[3][2] = 10.0f;
  f.model.GetModelScene()->DrawLights(&lift);
  const Kt2ModelLightState* lamp = f.model.FindLight(KtStringHash("lamp"))->GetLight();
  ASSERT_NE(lamp, nullptr);
  EXPECT_FLOAT_EQ(lamp->position.y, 2.0f);
  EXPECT_FLOAT_EQ(lamp->position.z, 10.0f);
  // The hidden node's light is not placed: it stays where it was made.
  EXPECT_FLOAT_EQ(f.model.FindLight(KtStringHash("hidden_lamp"))->GetLight()->position.y, 0.0f);
}

}  // namespace

}  // namespace kt2_model_scene_tree_test
