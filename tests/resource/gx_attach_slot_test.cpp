#include "resource/gx_attach_slot.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/engine_math.h"

namespace {

using GX::AttachSysSlot;

int g_sources_freed = 0;

// Gives one fixed value and notes what it was asked with.
class FixedSource : public GX::AttachSysSource {
 public:
  explicit FixedSource(KtVector value, bool answers = true) : value_(value), answers_(answers) {}
  ~FixedSource() override { ++g_sources_freed; }
  void OnLastRelease() override { delete this; }
  const KtVector* GetValue(KtVector* out, void* context, const uint32_t* key) override {
    last_context = context;
    last_key = *key;
    if (!answers_) return nullptr;
    *out = value_;
    return out;
  }
  void* last_context = nullptr;
  uint32_t last_key = 0;

 private:
  KtVector value_;
  bool answers_;
};

KtQuaternion AxisAngle(float x, float y, float z, float angle) {
  KtQuaternion q;
  QuaternionFromAxisAngle(&q, x, y, z, angle);
  return q;
}

// Same rotation: q and -q both count.
void ExpectSameRotation(const KtQuaternion& a, const KtQuaternion& b) {
  const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f)
      << a.x << " " << a.y << " " << a.z << " " << a.w << " vs " << b.x << " " << b.y << " " << b.z << " " << b.w;
}

void ExpectVector(const KtVector& v, float x, float y, float z, float w) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
  EXPECT_NEAR(v.z, z, 1e-5f);
  EXPECT_NEAR(v.w, w, 1e-5f);
}

// Row `row` of the rotation matrix of q.
KtVector Axis(const KtQuaternion& q, int row) {
  KtMatrix m;
  QuaternionToMatrix(&m, &q);
  return KtVector{m.m[row][0], m.m[row][1], m.m[row][2], 0.0f};
}

constexpr float kHalfPi = 1.57079632679f;

TEST(GxAttachSlotTest, StartsAtTheIdentityWithItsClass) {
  AttachSysSlot slot;
  ExpectVector(slot.GetLocalPosition(), 0, 0, 0, 1);
  ExpectVector(slot.GetWorldRotation(), 0, 0, 0, 1);
  EXPECT_EQ(slot.GetFlags(), 0u);
  EXPECT_EQ(slot.GetFlags2(), 0u);
  EXPECT_EQ(slot.GetCode(), 0u);
  EXPECT_EQ(slot.Query(), 0);
  EXPECT_EQ(slot.GetRuntimeClass(), GX::GxRuntimeClassManager::GetInstance()->FindByName("AttachSysSlot"));
  EXPECT_EQ(slot.GetRuntimeClass()->GetParent(), nullptr);
  slot.SetCode(0xFFFF);
  EXPECT_EQ(slot.GetCode(), 0x1FFFu);
}

TEST(GxAttachSlotTest, WithoutSourcesTheWorldIsTheLocalOffset) {
  AttachSysSlot slot;
  slot.SetLocalPosition(KtVector{1.0f, 2.0f, 3.0f, 1.0f});
  slot.Update(nullptr);
  ExpectVector(slot.GetWorldPosition(), 1, 2, 3, 1);
  ExpectVector(slot.GetWorldRotation(), 0, 0, 0, 1);
}

TEST(GxAttachSlotTest, ComposesTheSourcesWithTheLocalOffset) {
  g_sources_freed = 0;
  {
    AttachSysSlot slot;
    auto* position = new FixedSource(KtVector{10.0f, 20.0f, 30.0f, 7.0f});
    const KtQuaternion yaw = AxisAngle(0, 1, 0, kHalfPi);
    auto* rotation = new FixedSource(yaw);
    slot.SetPositionSource(position, 11);
    slot.SetRotationSource(rotation, 22);
    slot.SetLocalPosition(KtVector{1.0f, 0.0f, 0.0f, 1.0f});
    const KtQuaternion pitch = AxisAngle(1, 0, 0, 0.5f);
    slot.SetLocalRotation(pitch);
    int context = 0;
    slot.Update(&context);

    EXPECT_EQ(position->last_key, 11u);
    EXPECT_EQ(rotation->last_key, 22u);
    EXPECT_EQ(position->last_context, &context);
    // (1, 0, 0) turned a quarter about y, then moved; the source's w is not added.
    KtVector turned;
    const KtVector local{1.0f, 0.0f, 0.0f, 1.0f};
    QuaternionTransformVector(&turned, &local, &yaw);
    ExpectVector(slot.GetWorldPosition(), 10 + turned.x, 20 + turned.y, 30 + turned.z, 1);
    // The local rotation is applied first, then the source's.
    const KtQuaternion& w = slot.GetWorldRotation();
    EXPECT_NEAR(w.x, yaw.w * pitch.x + yaw.x * pitch.w + yaw.y * pitch.z - yaw.z * pitch.y, 1e-6f);
    KtQuaternion expected;
    QuaternionMultiply(&expected, &yaw, &pitch);
    ExpectSameRotation(w, expected);

    // A source with no value counts as none.
    auto* silent = new FixedSource(KtVector{5, 5, 5, 5}, false);
    slot.SetPositionSource(silent, 1);
    EXPECT_EQ(g_sources_freed, 1);
    slot.Update(nullptr);
    ExpectVector(slot.GetWorldPosition(), turned.x, turned.y, turned.z, 1);
  }
  EXPECT_EQ(g_sources_freed, 3);
}

TEST(GxAttachSlotTest, SourcesAreHeldOnceAndReleasedOnce) {
  g_sources_freed = 0;
  auto* source = new FixedSource(KtVector{0, 0, 0, 1});
  source->AddRef();  // the test's own hold
  {
    AttachSysSlot slot;
    slot.SetPositionSource(source, 1);
    slot.SetPositionSource(source, 2);  // same object: no second reference
    slot.SetRotationSource(source, 3);
    EXPECT_EQ(source->GetReferenceCount(), 3);
    slot.SetRotationSource(nullptr, 0);
    EXPECT_EQ(source->GetReferenceCount(), 2);
  }
  EXPECT_EQ(source->GetReferenceCount(), 1);
  EXPECT_EQ(g_sources_freed, 0);
  source->Release();
  EXPECT_EQ(g_sources_freed, 1);
}

TEST(GxAttachSlotTest, FrozenSlotKeepsItsWorldValues) {
  AttachSysSlot slot;
  slot.SetLocalPosition(KtVector{1, 2, 3, 1});
  slot.Update(nullptr);
  slot.SetFrozen(true);
  EXPECT_EQ(slot.GetFlags(), 2u);
  slot.SetLocalPosition(KtVector{9, 9, 9, 1});
  slot.SetLocalRotation(AxisAngle(0, 0, 1, 1.0f));
  slot.Update(nullptr);
  ExpectVector(slot.GetWorldPosition(), 1, 2, 3, 1);
  ExpectVector(slot.GetWorldRotation(), 0, 0, 0, 1);
  slot.SetFrozen(false);
  slot.Update(nullptr);
  ExpectVector(slot.GetWorldPosition(), 9, 9, 9, 1);
}

TEST(GxAttachSlotTest, FixedHeightReplacesTheWorldY) {
  AttachSysSlot slot;
  slot.SetLocalPosition(KtVector{1, 2, 3, 1});
  slot.SetFixedHeight(true, -4.5f);
  EXPECT_EQ(slot.GetFlags2(), 1u);
  slot.Update(nullptr);
  ExpectVector(slot.GetWorldPosition(), 1, -4.5f, 3, 1);
}

TEST(GxAttachSlotTest, UprightKeepsTheHeadingAndLevelsTheRest) {
  struct Case {
    const char* what;
    KtQuaternion rotation;
    KtQuaternion expected;
  } cases[] = {
      // Already upright: unchanged.
      {"yaw only", AxisAngle(0, 1, 0, 0.7f), AxisAngle(0, 1, 0, 0.7f)},
      {"identity", KtQuaternion{0, 0, 0, 1}, KtQuaternion{0, 0, 0, 1}},
      // Pitch and roll go, the heading stays.
      {"yaw and pitch",
       [] {
         KtQuaternion yaw = AxisAngle(0, 1, 0, 0.7f), pitch = AxisAngle(1, 0, 0, 0.4f), q;
         QuaternionMultiply(&q, &yaw, &pitch);
         return q;
       }(),
       AxisAngle(0, 1, 0, 0.7f)},
      // Forward straight up or down: the heading comes from the first row.
      {"forward up", AxisAngle(1, 0, 0, -kHalfPi), KtQuaternion{0, 0, 0, 1}},
      {"forward down", AxisAngle(1, 0, 0, kHalfPi), KtQuaternion{0, 0, 0, 1}},
      {"forward up, turned",
       [] {
         KtQuaternion yaw = AxisAngle(0, 1, 0, 0.9f), pitch = AxisAngle(1, 0, 0, -kHalfPi), q;
         QuaternionMultiply(&q, &yaw, &pitch);
         return q;
       }(),
       AxisAngle(0, 1, 0, 0.9f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AttachSysSlot slot;
    slot.SetUpright(true);
    slot.SetLocalRotation(c.rotation);
    slot.Update(nullptr);
    const KtQuaternion& w = slot.GetWorldRotation();
    ExpectSameRotation(w, c.expected);
    ExpectVector(Axis(w, 1), 0, 1, 0, 0);
  }
}

TEST(GxAttachSlotTest, SerialsCountOnAndWrapAt31Bits) {
  AttachSysSlot::SetLastSerial(0x7FFFFFFD);
  EXPECT_EQ(AttachSysSlot::NextSerial(), 0x7FFFFFFE);
  AttachSysSlot a;
  EXPECT_EQ(a.GetSerial(), 0x7FFFFFFF);
  AttachSysSlot b;
  EXPECT_EQ(b.GetSerial(), 0);
  EXPECT_EQ(AttachSysSlot::NextSerial(), 1);
}

}  // namespace
