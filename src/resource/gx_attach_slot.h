#pragma once
// Attachment slots: place one thing relative to another. A slot holds a local
// offset and two reference-counted sources, one giving a position and one a
// rotation (a bone of a model, say), and composes them into a world position and
// rotation, optionally turned upright.
#include <cstdint>

#include "resource/gx_reference_count_object.h"
#include "resource/gx_runtime_class.h"
#include "kernel/engine_math.h"

namespace GX {

// What a slot follows. `key` is the slot's key for this source.
class AttachSysSource : public GxReferenceCountObject {
 public:
  // The value for (context, key), normally `out` itself; null when there is none.
  virtual const KtVector* GetValue(KtVector* out, void* context, const uint32_t* key) = 0;
};

class AttachSysSlot : public GxNonCopyable {
  GX_RUNTIME_CLASS_DECLARE(AttachSysSlot);

 public:
  enum : uint32_t {
    kFrozen = 1u << 1,   // Update leaves the world values alone
    kUpright = 1u << 2,  // the world rotation keeps world y as its up axis
  };
  enum : uint16_t {
    kFixedHeight = 1u << 0,  // the world position's y is the fixed height
  };

  AttachSysSlot();
  AttachSysSlot(const AttachSysSlot&) = delete;
  AttachSysSlot& operator=(const AttachSysSlot&) = delete;
  virtual GxRuntimeClass* GetRuntimeClass() const;
  // Releases the rotation source, then the position source.
  virtual ~AttachSysSlot();
  virtual int32_t Query();

  // Holds a reference on the source (none taken again for the same one) and stores the key.
  void SetPositionSource(AttachSysSource* source, uint32_t key);
  void SetRotationSource(AttachSysSource* source, uint32_t key);
  AttachSysSource* GetPositionSource() const { return position_source_; }
  AttachSysSource* GetRotationSource() const { return rotation_source_; }

  // Nothing while frozen; otherwise composes the world position and rotation.
  void Update(void* context);

  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  uint16_t GetFlags2() const { return flags2_; }
  void SetFlags2(uint16_t flags) { flags2_ = flags; }
  void SetFrozen(bool on) { flags_ = on ? (flags_ | kFrozen) : (flags_ & ~uint32_t(kFrozen)); }
  void SetUpright(bool on) { flags_ = on ? (flags_ | kUpright) : (flags_ & ~uint32_t(kUpright)); }
  void SetFixedHeight(bool on, float height) {
    flags2_ = on ? uint16_t(flags2_ | kFixedHeight) : uint16_t(flags2_ & ~kFixedHeight);
    fixed_height_ = height;
  }
  float GetFixedHeight() const { return fixed_height_; }
  uint32_t GetCode() const { return code_; }
  void SetCode(uint32_t code) { code_ = code & 0x1FFF; }
  int32_t GetSerial() const { return serial_; }

  void SetLocalPosition(const KtVector& position) { local_position_ = position; }
  void SetLocalRotation(const KtQuaternion& rotation) { local_rotation_ = rotation; }
  const KtVector& GetLocalPosition() const { return local_position_; }
  const KtQuaternion& GetLocalRotation() const { return local_rotation_; }
  const KtVector& GetWorldPosition() const { return world_position_; }
  const KtQuaternion& GetWorldRotation() const { return world_rotation_; }

  // The global serial + 1 kept to 31 bits, stored back and returned.
  static int32_t NextSerial();
  // The serial the next NextSerial counts on from.
  static void SetLastSerial(int32_t serial);

 private:
  void _MakeUpright();

  uint32_t flags_ = 0;
  uint16_t flags2_ = 0;
  uint32_t code_ : 13;
  int32_t serial_ = 0;
  uint32_t position_key_ = 0;
  uint32_t rotation_key_ = 0;
  AttachSysSource* position_source_ = nullptr;
  AttachSysSource* rotation_source_ = nullptr;
  KtVector local_position_{0.0f, 0.0f, 0.0f, 1.0f};
  KtQuaternion local_rotation_{0.0f, 0.0f, 0.0f, 1.0f};
  KtVector world_position_{0.0f, 0.0f, 0.0f, 1.0f};
  KtQuaternion world_rotation_{0.0f, 0.0f, 0.0f, 1.0f};
  float fixed_height_ = 0.0f;
};

}  // namespace GX
