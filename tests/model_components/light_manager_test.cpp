#include "model_components/light_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "model/light_module.h"
#include "model_components/light_manager_list.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace light_manager_test {

namespace {

using Op::Light::LightArrayBlock;
using Op::Light::LightConstants;
using Op::Light::LightRecord;
using Op::Light::Manager;
using Op::Light::Node;
using Op::Light::PointLightList;

LightRecord LightKindRecord(int32_t kind) {
  LightRecord r;
  std::memset(&r, 0, sizeof(r));
  r.color = KtVector{1, 1, 1, 1};
  r.attenuation = KtVector{1, 0, 0.001f, 0};
  r.kind = kind;
  r.intensity = 1.0f;
  r.cut_off = 0.1f;
  r.penumbra = -1.0f;
  r.animation = -1;
  return r;
}

LightRecord PointLightAt(float x, float y, float z, float range, uint32_t priority) {
  LightRecord r = LightKindRecord(Op::Light::kLightPoint);
  r.position = KtVector{x, y, z, 1};
  r.range = range;
  r.range_freeze = 1;
  r.priority = priority;
  return r;
}

std::vector<Node*> ListedLights(const PointLightList& list) {
  std::vector<Node*> out;
  for (PointLightList::Item* item = list.GetHead(); item != nullptr; item = item->next) out.push_back(item->value);
  return out;
}

class LightManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LightModuleSoftInit();
    Op::Light::CreateManagerList();
  }
  void TearDown() override {
    for (Manager* manager : managers_) manager->DestroyNow();
    Op::Light::DestroyManagerList();
    LightModuleSoftFinal();
  }
  Manager* Make(bool with_tree = true) {
    auto* manager = new Manager(&root_);
    if (with_tree) manager->SetBounds(KtVector{-55, -20, -55, 1}, KtVector{55, 20, 55, 1}, 16, 4, 16);
    Op::Light::AddManager(manager);
    managers_.push_back(manager);
    return manager;
  }
  // One frame of the task walk's phase 2 for the manager's subtree.
  static void Step(Manager* manager) {
    manager->PrePhase2();
    for (int32_t kind : {0, 2, 3}) manager->ForEachLiveNode(manager->GetGroup(kind), [](Node* n) { n->PostPhase2(); });
    manager->PostPhase2();
  }

  KtTask root_{static_cast<KtTask*>(nullptr), "root"};
  std::vector<Manager*> managers_;
};

TEST_F(LightManagerTest, IdsPersistenceAndKindsWithoutAGroup) {
  Manager* m = Make();
  const LightRecord ambient = LightKindRecord(Op::Light::kLightAmbient);
  const LightRecord point = PointLightAt(0, 0, 0, 5, 0);
  EXPECT_EQ(m->AddRecordCopy(&ambient, 0, nullptr, -1), 1);
  EXPECT_EQ(m->AddRecordCopy(&point, 1, nullptr, -1), 2);  // persistent
  EXPECT_EQ(m->AddRecordCopy(nullptr, 0, nullptr, -1), 0);
  // Cylinder and spot lights have no group: refused with id 0, nothing made.
  const LightRecord spot = LightKindRecord(Op::Light::kLightSpot);
  const LightRecord cylinder = LightKindRecord(Op::Light::kLightCylinder);
  EXPECT_EQ(m->AddRecord(&spot, 0, nullptr, -1), 0);
  EXPECT_EQ(m->AddRecordCopy(&cylinder, 0, nullptr, -1), 0);
  // An existing light is wrapped only as the kind it is.
  Kt2LightAmbient own_ambient("mine", nullptr);
  EXPECT_EQ(m->AddLight(&own_ambient, Op::Light::kLightPoint, 0, -1), 0);
  EXPECT_EQ(m->CountNodes(), 2);
  EXPECT_EQ(m->AddLight(&own_ambient, Op::Light::kLightAmbient, 0, -1), 3);
  m->RemoveById(3);

  m->Clear(0);
  EXPECT_EQ(m->CountNodes(), 1);
  EXPECT_EQ(m->FindNodeById(1), nullptr);  // gone in the same frame
  EXPECT_NE(m->FindNodeById(2), nullptr);
  EXPECT_EQ(m->AddRecordCopy(&ambient, 0, nullptr, -1), 4);  // ids keep counting

  std::vector<uint8_t> bytes(16 + sizeof(LightRecord));
  bytes[8] = 1;
  std::memcpy(bytes.data() + 16, &ambient, sizeof(ambient));
  alignas(16) uint8_t aligned[16 + sizeof(LightRecord)];
  std::memcpy(aligned, bytes.data(), bytes.size());
  LightArrayBlock block;
  std::string error;
  ASSERT_TRUE(Op::Light::ReadLightArrayBlock(aligned, sizeof(aligned), &block, &error));
  EXPECT_EQ(m->ReplaceRecords(&block), 1);
  EXPECT_NE(m->FindNodeById(2), nullptr);  // the persistent one stays
  EXPECT_EQ(m->FindNodeById(4), nullptr);
  EXPECT_EQ(m->CountNodes(), 2);

  m->Clear(1);
  EXPECT_EQ(m->CountNodes(), 0);
  EXPECT_EQ(m->AddRecordCopy(&ambient, 0, nullptr, -1), 1);
}

TEST_F(LightManagerTest, FindsByLightRecordAndKey) {
  Manager* m = Make();
  alignas(16) uint8_t bytes[16 + 3 * sizeof(LightRecord)] = {};
  bytes[8] = 3;
  LightRecord records[3] = {LightKindRecord(Op::Light::kLightDirectional), LightKindRecord(Op::Light::kLightDirectional),
                            PointLightAt(1, 1, 1, 3, 0)};
  std::memcpy(bytes + 16, records, sizeof(records));
  LightArrayBlock block;
  std::string error;
  ASSERT_TRUE(Op::Light::ReadLightArrayBlock(bytes, sizeof(bytes), &block, &error));
  EXPECT_EQ(m->ContainsRecords(&block), 0);
  EXPECT_EQ(m->AddRecords(&block), 1);
  EXPECT_EQ(m->ContainsRecords(&block), 1);
  EXPECT_EQ(m->GetIdOfRecord(&block.records[1]), 2);
  EXPECT_EQ(m->FindNodeByRecord(&block.records[2])->GetKind(), Op::Light::kLightPoint);
  EXPECT_EQ(m->FindNodeAt(2)->GetId(), 3);  // in group order: directional, then point
  EXPECT_EQ(m->FindNodeAt(3), nullptr);

  Kt2LightAmbient ambient("mine", nullptr);
  EXPECT_EQ(m->AddLightUnlessPresent(&ambient, Op::Light::kLightAmbient, 0, 7), 4);
  EXPECT_EQ(m->AddLightUnlessPresent(&ambient, Op::Light::kLightAmbient, 0, 7), 0);
  EXPECT_EQ(m->FindInGroup(Op::Light::kLightAmbient, 7, 0)->GetId(), 4);
  EXPECT_EQ(m->FindInGroup(Op::Light::kLightAmbient, -1, 0), nullptr);
  m->SetEnabledByLight(&ambient, 0, 0);
  EXPECT_EQ(m->CountLights(Op::Light::kLightAmbient), 0);
  EXPECT_EQ(m->GetLightAt(Op::Light::kLightAmbient, 0), &ambient);  // enabled or not
  m->SetEnabledByRecord(&block.records[0], 0, 1);  // every directional light but the first record's
  EXPECT_EQ(m->CountLights(Op::Light::kLightDirectional), 1);

  const KtVector offset{1, 2, 3, 0};
  m->SetOffsetById(3, offset);
  KtVector got{};
  EXPECT_TRUE(m->GetOffsetById(3, &got));
  EXPECT_EQ(got.z, 3.0f);
  EXPECT_FALSE(m->GetOffsetById(0, &got));  // id 0 never matches
  KtMatrix moved{{{0, 1, 0, 0}, {-1, 0, 0, 0}, {0, 0, 1, 0}, {5, 0, 0, 1}}}, back{};
  m->SetTransformById(1, moved);
  EXPECT_TRUE(m->GetTransformById(1, &back));
  EXPECT_EQ(back.m[3][0], 5.0f);

  EXPECT_EQ(m->RemoveByLight(&ambient), 1);
  EXPECT_EQ(m->ContainsLight(&ambient), 0);
  m->RemoveRecords(&block);
  EXPECT_EQ(m->CountNodes(), 0);
  EXPECT_EQ(m->RemoveByRecord(&block.records[0]), 0);
  EXPECT_EQ(m->FindByRecord(nullptr), nullptr);
}

TEST_F(LightManagerTest, DamagedBlocksAreRefused) {
  alignas(16) uint8_t bytes[16 + 144] = {};
  LightArrayBlock block;
  std::string error;
  EXPECT_FALSE(Op::Light::ReadLightArrayBlock(bytes, 15, &block, &error));
  bytes[8] = 2;  // two records claimed, one held
  EXPECT_FALSE(Op::Light::ReadLightArrayBlock(bytes, sizeof(bytes), &block, &error));
  EXPECT_NE(error.find("2 records"), std::string::npos) << error;
  std::memset(bytes + 8, 0xFF, 4);
  EXPECT_FALSE(Op::Light::ReadLightArrayBlock(bytes, sizeof(bytes), &block, &error));
  bytes[8] = 1, bytes[9] = bytes[10] = bytes[11] = 0;
  EXPECT_TRUE(Op::Light::ReadLightArrayBlock(bytes, sizeof(bytes), &block, &error));
  EXPECT_EQ(block.count, 1u);
  // A field the light reads that holds no finite number; the Euler angles' w is not read.
  const struct {
    size_t offset;
    float value;
    const char* says;
  } kFields[] = {{16 + 4, std::nanf(""), "its colour"},
                 {16 + 68, -INFINITY, "its attenuation"},
                 {16 + 116, INFINITY, "its range"}};
  for (const auto& f : kFields) {
    alignas(16) uint8_t bad[sizeof(bytes)];
    std::memcpy(bad, bytes, sizeof(bytes));
    std::memcpy(bad + f.offset, &f.value, 4);
    EXPECT_FALSE(Op::Light::ReadLightArrayBlock(bad, sizeof(bad), &block, &error)) << f.says;
    EXPECT_EQ(error, std::string("light record 0: ") + f.says + " is not a finite number");
  }
  const float nan = std::nanf("");
  std::memcpy(bytes + 16 + 16 + 12, &nan, 4);
  EXPECT_TRUE(Op::Light::ReadLightArrayBlock(bytes, sizeof(bytes), &block, &error)) << error;
}

TEST_F(LightManagerTest, CountsAndSelectionUseTheLastManager) {
  LightConstants constants;
  const KtMatrix identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  // No manager: white ambient, two black directional lights along -z.
  Op::Light::UpdateViewLights(identity, &constants);
  EXPECT_EQ(constants.ambient.x, 1.0f);
  for (const auto& d : constants.directional) {
    EXPECT_EQ(d.color.x, 0.0f);
    EXPECT_EQ(d.direction.z, -1.0f);
    EXPECT_EQ(d.intensity, 1.0f);
  }

  Manager* first = Make();
  LightRecord red = LightKindRecord(Op::Light::kLightAmbient);
  red.color = KtVector{1, 0, 0, 1};
  first->AddRecordCopy(&red, 0, nullptr, -1);
  Manager* second = Make();
  LightRecord blue = LightKindRecord(Op::Light::kLightAmbient);
  blue.color = KtVector{0, 0, 0.5f, 1};
  blue.intensity = 2.0f;
  second->AddRecordCopy(&blue, 0, nullptr, -1);
  for (int i = 0; i < 3; ++i) {
    LightRecord d = LightKindRecord(Op::Light::kLightDirectional);
    d.intensity = static_cast<float>(i + 1);
    d.use_direction = 1;
    d.direction = KtVector{0, -2, 0, 0};
    second->AddRecordCopy(&d, 0, nullptr, -1);
  }
  Op::Light::UpdateViewLights(identity, &constants);
  EXPECT_EQ(constants.ambient.x, 0.0f);
  EXPECT_EQ(constants.ambient.z, 1.0f);
  EXPECT_EQ(constants.directional[0].intensity, 1.0f);
  EXPECT_EQ(constants.directional[1].intensity, 2.0f);  // the third is ignored
  EXPECT_EQ(constants.directional[0].direction.y, -1.0f);
  Op::Light::RestoreViewLights();

  EXPECT_EQ(second->CountLights(Op::Light::kLightDirectional), 3);
  second->SetEnabledById(2, 0, 0);  // the first directional light
  EXPECT_EQ(second->CountLights(Op::Light::kLightDirectional), 2);
  const LightRecord p = PointLightAt(1, 1, 1, 3, 0);
  const int32_t id = second->AddRecordCopy(&p, 0, nullptr, -1);
  second->AddRecordCopy(&p, 0, nullptr, -1);
  second->FindNodeById(id)->GetLight()->SetEnable(0);
  EXPECT_EQ(second->CountLights(Op::Light::kLightPoint), 1);
  second->RemoveById(id + 1);
  EXPECT_EQ(second->CountLights(Op::Light::kLightPoint), 0);
}

TEST_F(LightManagerTest, QueryKeepsFourByPriorityThenDistance) {
  Manager* m = Make();
  std::vector<int32_t> ids;
  const uint32_t priorities[] = {1, 5, 3, 5, 2};
  for (int i = 0; i < 5; ++i) {
    const LightRecord r = PointLightAt(static_cast<float>(i), 0, 0, 4, priorities[i]);
    ids.push_back(m->AddRecordCopy(&r, 0, nullptr, -1));
  }
  Step(m);
  PointLightList list;
  m->QueryPointLights(KtVector{-1, -1, -1, 1}, KtVector{1, 1, 1, 1}, &list);
  std::vector<uint32_t> got;
  for (Node* n : ListedLights(list)) got.push_back(n->GetPriority());
  EXPECT_EQ(got, (std::vector<uint32_t>{5, 5, 3, 2}));
  // Of the two fives the one nearer the box centre comes first.
  EXPECT_EQ(ListedLights(list)[0]->GetId(), ids[1]);

  // A disabled light never enters, whatever its priority.
  const LightRecord top = PointLightAt(0, 0, 0, 4, 100);
  const int32_t top_id = m->AddRecordCopy(&top, 0, nullptr, -1);
  m->FindNodeById(top_id)->GetLight()->SetEnable(0);
  Step(m);
  m->QueryPointLights(KtVector{-1, -1, -1, 1}, KtVector{1, 1, 1, 1}, &list);
  for (Node* n : ListedLights(list)) EXPECT_NE(n->GetId(), top_id);

  // Every point light disabled: nothing, without a search.
  m->SetAllEnabled(0);
  Step(m);
  EXPECT_EQ(m->HasPointLights(), 0);
  m->QueryPointLights(KtVector{-1, -1, -1, 1}, KtVector{1, 1, 1, 1}, &list);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(LightManagerTest, MovedAndRefittedLightsAreStillFound) {
  Manager* m = Make();
  const LightRecord r = PointLightAt(-40, 0, -40, 2, 1);
  const int32_t id = m->AddRecordCopy(&r, 0, nullptr, -1);
  Step(m);
  PointLightList list;
  auto* light = static_cast<Kt2LightPoint*>(m->FindLightById(id));
  light->SetPosition(KtVector{40, 0, 40, 1});
  Step(m);
  m->QueryPointLights(KtVector{-42, -2, -42, 1}, KtVector{-38, 2, -38, 1}, &list);
  EXPECT_EQ(list.GetCount(), 0);
  m->QueryPointLights(KtVector{38, -2, 38, 1}, KtVector{42, 2, 42, 1}, &list);
  EXPECT_EQ(list.GetCount(), 1);
  // A new grid: the light is filed again, not left in the freed cells.
  m->SetBounds(KtVector{-100, -20, -100, 1}, KtVector{100, 20, 100, 1}, 8, 2, 8);
  Step(m);
  m->QueryPointLights(KtVector{38, -2, 38, 1}, KtVector{42, 2, 42, 1}, &list);
  EXPECT_EQ(list.GetCount(), 1);
  // A removed light leaves the tree.
  m->RemoveById(id);
  Step(m);
  m->QueryPointLights(KtVector{38, -2, 38, 1}, KtVector{42, 2, 42, 1}, &list);
  EXPECT_EQ(list.GetCount(), 0);
}

// The tree must give what a scan of every light gives: with distinct
// priorities the four of highest priority among those overlapping the box.
TEST_F(LightManagerTest, TreeQueryMatchesAFullScanAmong200Lights) {
  Manager* m = Make();
  std::mt19937 random(46);
  std::uniform_real_distribution<float> place(-50.0f, 50.0f), height(-15.0f, 15.0f), reach(0.5f, 8.0f);
  std::vector<uint32_t> priorities(200);
  for (uint32_t i = 0; i < 200; ++i) priorities[i] = i;
  std::shuffle(priorities.begin(), priorities.end(), random);
  for (uint32_t i = 0; i < 200; ++i) {
    const LightRecord r = PointLightAt(place(random), height(random), place(random), reach(random), priorities[i]);
    m->AddRecordCopy(&r, 0, nullptr, -1);
  }
  Step(m);
  for (int q = 0; q < 200; ++q) {
    const KtVector c{place(random), height(random), place(random), 1};
    const float h = reach(random);
    const KtVector lo{c.x - h, c.y - h, c.z - h, 1}, hi{c.x + h, c.y + h, c.z + h, 1};
    std::vector<uint32_t> expected;
    m->ForEachLiveNode(m->GetGroup(Op::Light::kLightPoint), [&](Node* n) {
      // The light's sphere reaches into the box (a sphere only touching it does not).
      const KtSphere& s = n->GetSphereValue();
      const float dx = std::max({lo.x - s.centre.x, 0.0f, s.centre.x - hi.x});
      const float dy = std::max({lo.y - s.centre.y, 0.0f, s.centre.y - hi.y});
      const float dz = std::max({lo.z - s.centre.z, 0.0f, s.centre.z - hi.z});
      if (dx * dx + dy * dy + dz * dz < s.radius * s.radius) expected.push_back(n->GetPriority());
    });
    std::sort(expected.rbegin(), expected.rend());
    if (expected.size() > 4) expected.resize(4);
    PointLightList list;
    m->QueryPointLights(lo, hi, &list);
    std::vector<uint32_t> got;
    for (Node* n : ListedLights(list)) got.push_back(n->GetPriority());
    EXPECT_EQ(got, expected) << "query " << q;
  }
}

// Draw jobs ask on several threads at once. Lights move in phase 2, before
// the draws, so each frame's first query refits the moved cells while the
// others search the same tree (under the thread sanitizer this shows a
// search that is not serialised).
TEST_F(LightManagerTest, ConcurrentQueriesOnOneManager) {
  Manager* m = Make();
  for (int i = 0; i < 40; ++i) {
    const LightRecord r = PointLightAt(static_cast<float>(i % 10) * 4 - 20, 0, static_cast<float>(i / 10) * 4 - 8, 6,
                                  static_cast<uint32_t>(i));
    m->AddRecordCopy(&r, 0, nullptr, -1);
  }
  Step(m);
  std::atomic<int> bad{0};
  for (int frame = 0; frame < 50; ++frame) {
    m->ForEachLiveNode(m->GetGroup(Op::Light::kLightPoint), [&](Node* n) {
      auto* light = static_cast<Kt2LightPoint*>(n->GetLight());
      KtVector p = light->GetPosition();
      p.y = static_cast<float>(frame % 7) * 2.0f;
      light->SetPosition(p);
    });
    Step(m);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
      threads.emplace_back([&, t] {
        PointLightList list;
        for (int q = 0; q < 20; ++q) {
          const float x = static_cast<float>((t * 7 + q * 3) % 40) - 20;
          m->QueryPointLights(KtVector{x - 3, -3, -3, 1}, KtVector{x + 3, 15, 3, 1}, &list);
          if (list.GetCount() == 0 || list.GetCount() > 4) ++bad;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
  }
  EXPECT_EQ(bad.load(), 0);
}

TEST(LightNodeTest, RecordCases) {
  LightModuleSoftInit();
  int32_t counter = 1;
  KtTask parent(static_cast<KtTask*>(nullptr), "p");
  {
    LightRecord spot = LightKindRecord(Op::Light::kLightSpot);
    spot.cone_angle = 1.0f;
    spot.penumbra = -0.5f;
    spot.range = 50.0f;
    spot.range_freeze = 0;  // computed whatever the record holds
    Node node(&parent, &counter, 0, spot, nullptr);
    auto* light = static_cast<Kt2LightSpot*>(node.GetLight());
    EXPECT_STREQ(node.GetLightName(), "light spot1");
    EXPECT_EQ(light->GetDirection().z, -1.0f);
    EXPECT_FLOAT_EQ(light->GetAngle(), 0.5f);
    EXPECT_NEAR(light->GetAttenuationRange(), 94.868f, 1e-3f);
    spot.penumbra = 0.25f;
    node.ApplyRecord(spot);
    EXPECT_FLOAT_EQ(light->GetAngle(), 0.75f);
    // An Euler order outside 0-5 turns nothing: (0, 0, -1), not the
    // previous direction or garbage.
    spot.euler = KtVector{1.0f, 0.5f, 0.2f, 0};
    spot.euler_order = 9;
    node.ApplyRecord(spot);
    EXPECT_EQ(light->GetDirection().x, 0.0f);
    EXPECT_EQ(light->GetDirection().z, -1.0f);
    spot.euler_order = Op::Light::kLightSpot - 4;  // XYZ
    spot.euler = KtVector{0, 1.5707964f, 0, 0};
    node.ApplyRecord(spot);
    EXPECT_NEAR(std::fabs(light->GetDirection().x), 1.0f, 1e-5f);
  }
  {
    LightRecord point = PointLightAt(3, 4, 5, 0, 7);
    Node node(&parent, &counter, 0, point, nullptr);
    EXPECT_EQ(node.GetId(), 2);
    EXPECT_EQ(node.GetPriority(), 7u);
    // Range 0 in the tree box reaches its whole diagonal.
    node.SetTreeBounds(KtVector{-55, -20, -55, 1}, KtVector{55, 20, 55, 1});
    node.UpdateBounds();
    EXPECT_NEAR(node.GetSphereValue().radius, 160.62f, 0.01f);
    EXPECT_TRUE(node.HasFlag(Op::Light::kNodeMoved));
    node.SetFlag(Op::Light::kNodeMoved, false);
    node.UpdateBounds();
    EXPECT_FALSE(node.HasFlag(Op::Light::kNodeMoved));
  }
  {
    LightRecord a = LightKindRecord(Op::Light::kLightSpot), b = LightKindRecord(Op::Light::kLightPoint);
    a.direction = KtVector{0, 3, 0, 0};
    a.use_direction = 1;
    a.priority = 2;
    b.color = KtVector{0, 1, 0, 0.5f};
    b.intensity = 4.0f;
    b.priority = 9;
    const LightRecord t0 = Op::Light::BlendRecords(a, &b, 0.0f);
    EXPECT_EQ(t0.direction.y, 1.0f);
    EXPECT_EQ(t0.use_direction, 1);
    const LightRecord t1 = Op::Light::BlendRecords(a, &b, 1.0f);
    EXPECT_EQ(t1.color.x, 0.0f);
    EXPECT_EQ(t1.color.w, 1.0f);  // w from a
    EXPECT_EQ(t1.intensity, 4.0f);
    EXPECT_EQ(t1.kind, Op::Light::kLightSpot);
    EXPECT_EQ(t1.priority, 2u);
  }
  LightModuleSoftFinal();
}

}  // namespace

}  // namespace light_manager_test
