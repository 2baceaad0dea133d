#pragma once
// One block of render state. Blocks live in frame memory and are never changed
// once a draw command or the state stack refers to them: the environment copies
// the current block before changing it.
#include <cstdint>

class KtDynamicPacket;
struct KtCameraBlock;
struct KtDrawCommand;
struct KtPassNode;
struct KtScreenBlock;

using KtDrawCallback = void (*)(const KtDrawCommand* command);

enum : int32_t {
  kKtRenderTargetColor0 = 0,  // slots 0-3: colour targets
  kKtRenderTargetDepth = 4,
  kKtRenderTargetSlots = 5,
};

// Bits of KtRenderState::flags.
enum : uint32_t {
  kKtStateCameraShared = 0x2,  // the camera block is shared with another state: copy before writing
  kKtStateScreenShared = 0x4,  // the same for the screen block
  kKtStateViewNotSet = 0x10,   // no view matrix since the reset
  kKtStateProjectionDirty = 0x20,
  kKtStateViewProjectionDirty = 0x40,
  kKtStateFrustumDirty = 0x80,
  kKtStateCameraDirtyBits = 0xF0,
  kKtStateKeepProjection = 0x4000000,  // never rebuilt: the user writes the projection into the block
  kKtStateKeepFrustum = 0x8000000,     // the same for the frustum terms
};

struct KtRenderState {
  void* render_targets[kKtRenderTargetSlots];  // opaque target objects of the graphics core
  KtPassNode* pass_node;                       // where commands go by default
  KtDrawCallback draw_callback;                // what a recorded command will run
  KtDynamicPacket* packet;                     // frame memory that copies of this state come from
  float clear_color[4];
  int32_t depth_test;
  int32_t depth_compare;  // 7 = always
  int32_t depth_write;
  int32_t reserved;
  KtCameraBlock* camera;  // view, projection and what derives from them (camera_block.h)
  KtScreenBlock* screen;  // target and screen sizes
  uint32_t flags;
  uint32_t reserved2[3];
};
static_assert(sizeof(KtRenderState) % 16 == 0, "render states are frame-memory blocks");

// The engine's own callbacks: the default one draws with the captured state;
// the clear ones clear the targets of the captured state.
void KtEngineDefaultDrawCallback(const KtDrawCommand* command);
void KtEngineClearColorCallback(const KtDrawCommand* command);
void KtEngineClearDepthCallback(const KtDrawCommand* command);
void KtEngineClearColorDepthCallback(const KtDrawCommand* command);
