#pragma once
// The whole GPU layer in one include: descriptions (gpu_descs.h), objects
// (gpu_objects.h), the device, its contexts and the swap chain (gpu_context.h).
// Most code needs only one of them; include the narrowest that serves.
#include "platform/gpu/gpu_context.h"
#include "platform/gpu/gpu_descs.h"
#include "platform/gpu/gpu_objects.h"
