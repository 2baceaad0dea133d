#pragma once
// KtDebugPosition: a marker for a position and direction that a debug build
// may draw. This build keeps only its state; drawing and handing it values do
// nothing. The fields start at 0 and the origin, so reading them before any
// set-up gives a defined answer.
#include <cstdint>

#include "kernel/engine_math.h"

class KtDebugPosition {
 public:
  // The callers pass 255 as the colour code; it is not kept.
  explicit KtDebugPosition(int32_t colour_code = 255) { (void)colour_code; }
  virtual ~KtDebugPosition() = default;

  void SetFlags(uint32_t bits) { flags_ |= bits; }
  void ClearFlags(uint32_t bits) { flags_ &= ~bits; }
  uint32_t GetFlags() const { return flags_; }
  void GetPosition(KtVector* out) const { *out = position_; }
  const KtVector* GetPositionAddress() const { return &position_; }
  uint32_t IsModeBit6Set() const { return (mode_ >> 6) & 1u; }
  uint32_t GetBufferSelector() const { return selector_; }
  // Toggles the buffer selector up to twice until the selected buffer's flag
  // bit is set; the number of toggles that found it clear (0, 1 or 2).
  int32_t NextBuffer();

  static const KtMatrix& Identity();
  static const KtVector& Forward();  // (0, 0, 1, 0)
  static const KtVector& Origin();   // (0, 0, 0, 1)

  // What a debug build would draw or be told: nothing here.
  void Draw() const {}
  void SetPosition(const KtVector&, const KtVector&) {}

 private:
  KtVector position_ = {0.0f, 0.0f, 0.0f, 1.0f};
  uint32_t mode_ = 0;
  uint32_t flags_ = 0;
  uint32_t selector_ = 0;
};
