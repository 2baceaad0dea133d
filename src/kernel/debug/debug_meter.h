#pragma once
// On-screen load meters along the bottom of the screen (CPU, VPU, GPU and three
// further bars). They measure and draw nothing in this engine; they exist so that
// the frame code and the debug menus have their targets.
#include <cstdint>

class KtDebugMeter {
 public:
  KtDebugMeter() = default;
  KtDebugMeter(float, float, float, float, int32_t, int32_t) {}
  virtual ~KtDebugMeter() = default;
  KtDebugMeter(const KtDebugMeter&) = delete;
  KtDebugMeter& operator=(const KtDebugMeter&) = delete;

  virtual void Draw() {}
  virtual void ResetMax() {}
  virtual void Update() {}

  // Marks around the present (CPU and VPU meters).
  void MarkBegin() {}
  void MarkEnd() {}
  // Meter modes read and set by the remote menu.
  int32_t GetMode() const { return 0; }
  int32_t GetDisplayMode() const { return 0; }
  void SetMode(int32_t) {}
  void SetDisplayMode(int32_t) {}
  void SetColor(uint32_t) {}
  void SetScale(float) {}
};

class KtDebugMeterMulti : public KtDebugMeter {
 public:
  KtDebugMeterMulti() = default;
  KtDebugMeterMulti(float x, float y, float width, float height, int32_t value0, int32_t value1)
      : KtDebugMeter(x, y, width, height, value0, value1) {}
  ~KtDebugMeterMulti() override = default;

  virtual void Mark(int32_t) {}
  virtual float GetValue() { return 0.0f; }
};

class KtDebugMeterCpu : public KtDebugMeterMulti {
 public:
  KtDebugMeterCpu() = default;
  KtDebugMeterCpu(float x, float y, float width, float height, int32_t value0, int32_t value1)
      : KtDebugMeterMulti(x, y, width, height, value0, value1) {}
  ~KtDebugMeterCpu() override = default;
};

class KtDebugMeterVpu : public KtDebugMeterMulti {
 public:
  KtDebugMeterVpu() = default;
  KtDebugMeterVpu(float x, float y, float width, float height, int32_t value0, int32_t value1)
      : KtDebugMeterMulti(x, y, width, height, value0, value1) {}
  ~KtDebugMeterVpu() override = default;
};

class KtDebugMeterGpu : public KtDebugMeter {
 public:
  KtDebugMeterGpu() = default;
  KtDebugMeterGpu(float x, float y, float width, float height, uint32_t, int32_t value0, int32_t value1)
      : KtDebugMeter(x, y, width, height, value0, value1) {}
  ~KtDebugMeterGpu() override = default;

  // The frame's two GPU time stamps.
  virtual void SetTimeStamps(uint64_t, uint64_t) {}
};

// Watches one heap; nothing creates one.
class _ktDebugMeterHeap : public KtDebugMeter {
 public:
  explicit _ktDebugMeterHeap(int32_t heap) : heap_(heap) {}
  ~_ktDebugMeterHeap() override = default;
  int32_t heap() const { return heap_; }

 private:
  int32_t heap_;
};

// The further bars: no virtual operations and no data.
class KtDebugMeterBar {
 public:
  KtDebugMeterBar() = default;
  KtDebugMeterBar(float, float, float, float, uint32_t, int32_t, int32_t) {}
  void Begin() {}
  void End() {}
};

// Where server creation puts each meter on a W x H display.
enum KtDebugMeterSlot : int32_t {
  kKtDebugMeterSlotCpu = 0,
  kKtDebugMeterSlotVpu = 1,
  kKtDebugMeterSlotGpu = 2,
  kKtDebugMeterSlotBar1 = 3,
  kKtDebugMeterSlotBar2 = 4,
  kKtDebugMeterSlotBar3 = 5,
  kKtDebugMeterSlotCount = 6,
};

struct KtDebugMeterPlacement {
  float x;
  float y;
  float width;
  float height;
  uint32_t color;  // ARGB; 0 for the CPU and VPU meters, which take none
  int32_t value0;
  int32_t value1;
};

// The placement of meter `slot` (0-5); a slot out of range gives all zeros.
KtDebugMeterPlacement KtGetDebugMeterPlacement(int32_t slot, float display_width, float display_height);

// The meters that server creation publishes for the window thread (CPU) and the
// video thread (VPU).
void KtSetDebugMeters(KtDebugMeterCpu* cpu, KtDebugMeterVpu* vpu);
KtDebugMeterCpu* KtGetDebugMeterCpu();
KtDebugMeterVpu* KtGetDebugMeterVpu();
