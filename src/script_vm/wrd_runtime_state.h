#pragma once
// WrdRuntimeState: what a run keeps beside the saved record and never saves:
// the special works, the handles of the flashes and models the record names,
// the character slots' progress and the screen-effect counters. Each array
// runs over the same index as the record's table it serves.
#include <cstdint>

#include "script_vm/wrd_script_state.h"

constexpr int32_t kWrdSpecialWorkCount = 64;  // numbers of the "spw" table

// The states of a character slot (chara_slot_state): stepped by the slot
// updater (wrd_chara_slots.cpp), waited on by the character commands.
enum : int32_t {
  kWrdSlotReleasing = 1,
  kWrdSlotEmpty = 2,
  kWrdSlotLoading = 3,
  kWrdSlotLoaded = 4,
  kWrdSlotPlaced = 5,
  kWrdSlotReplacing = 6,
  kWrdSlotReady = 7,
  kWrdSlotSwitching = 8,
  kWrdSlotFinishing = 9,
};

struct WrdScreenEffectCounters {
  int32_t in_frames;
  int32_t hold_frames;
  int32_t out_frames;
  int32_t in_counter;   // counts up to in_frames
  int32_t out_counter;  // counts down from out_frames
};

struct WrdRuntimeState {
  int16_t special_work[kWrdSpecialWorkCount];
  int32_t event_flash_handle[kWrdEventFlashCount];   // -1 none
  int32_t chara_model[kWrdCharaSlotCount][2];        // model being loaded, active model; -1 none
  int32_t chara_slot_state[kWrdCharaSlotCount];      // kWrdSlot*
  int32_t chara_pending_show[kWrdCharaSlotCount];    // -1 none, -2 reset, -3 fade out, else a type
  int32_t chara_preload_hold[kWrdCharaSlotCount];
  int32_t chara_anim_target[kWrdCharaSlotCount];
  int32_t chara_anim_timer[kWrdCharaSlotCount];
  int32_t chara_anim_changed[kWrdCharaSlotCount];
  int32_t chara_tint_index[kWrdCharaSlotCount];
  int32_t chara_fading_out[kWrdCharaSlotCount];
  int32_t chara_fade_counter[kWrdCharaSlotCount][2];
  int32_t chara_speed_flag[kWrdCharaSlotCount];
  // The brightness flash of each slot: rise, hold and fall frames, and the
  // rise (counts up) and fall (counts down) counters.
  int32_t chara_flash[kWrdCharaSlotCount][5];
  WrdScreenEffectCounters screen_effect[kWrdScreenEffectCount];
  int32_t chara_effect_handle[kWrdCharaEffectCount];  // -1 none
};

// What the reset takes from the save image and the game server.
struct WrdRuntimeDefaults {
  int32_t text_language;  // 1 JP, 2 US, 3 FR, 4 CN, 5 ZH
  int32_t first_difficulty;
  int32_t second_difficulty;
  int32_t voice_language;  // 0 Japanese, 1 English
};

// Special works 0, 5, the text language, the two difficulties and the voice
// language at 8 (the rest 0); every handle -1; slots empty (state 2) with no
// pending show mode; counters 0.
void WrdResetRuntimeState(WrdRuntimeState* runtime, const WrdRuntimeDefaults& defaults);
