#pragma once
// Ids of the frame labels and part names that the application shell's flash
// screens are driven by (the loading screen's labels and its simple screen's
// parts). Computed by the compiler, so they exist before any code runs.
#include <cstdint>

#include "kernel/string_hash.h"

namespace GameFlashLabelId {

inline constexpr uint32_t kStop = KtStringHash("fl_stop");
inline constexpr uint32_t kIn = KtStringHash("fl_in");
inline constexpr uint32_t kWait = KtStringHash("fl_wait");
inline constexpr uint32_t kOut = KtStringHash("fl_out");
inline constexpr uint32_t kPartBlack = KtStringHash("p_black");
inline constexpr uint32_t kPartConnecting = KtStringHash("p_connecting");
inline constexpr uint32_t kPartBaseSmall = KtStringHash("p_base_s");
inline constexpr uint32_t kPartBase = KtStringHash("p_base");

}  // namespace GameFlashLabelId
