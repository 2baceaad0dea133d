#pragma once
// What the game model's passes set on a drawing thread's environment beyond
// the env's own setters: shader constants by name, the stencil operations
// and masks, and a pass node made under the current one. Each leaves the
// state as it is when it already holds the value (the fixed-state block is
// copied only when it changes).
#include <cstdint>

#include "kernel/engine_math.h"

class KtEnv;
struct KtPassNode;

namespace Op {

// The shader-parameter registry's index of `name` (0 for none).
int32_t ConstantId(const char* name);
void SetConstantFloat4(KtEnv* env, const char* name, const float value[4]);
void SetConstantFloat(KtEnv* env, const char* name, float value);
void SetConstantMatrix(KtEnv* env, const char* name, const KtMatrix& value);
// A packed RGBA colour (bytes r, g, b, a in memory) as a float4 of 0-1.
void SetConstantColor(KtEnv* env, const char* name, uint32_t rgba);
// The same by an index from ConstantId, for a caller that looks its names up
// once (every draw sets several; a lookup hashes the name under the registry's lock).
void SetConstantFloat4(KtEnv* env, int32_t id, const float value[4]);
void SetConstantFloat(KtEnv* env, int32_t id, float value);
void SetConstantMatrix(KtEnv* env, int32_t id, const KtMatrix& value);

// Stencil operation codes of the render state (0 keep, 1 zero, 2 replace, ...).
void SetStencilOp(KtEnv* env, int32_t fail, int32_t depth_fail, int32_t pass);
void SetStencilReadMask(KtEnv* env, uint8_t mask);
void SetStencilWriteMask(KtEnv* env, uint8_t mask);
// A pass node `name` as the last child of the current one, made current;
// null (nothing changed) without frame memory.
KtPassNode* CreateChildNode(KtEnv* env, const char* name);

}  // namespace Op
