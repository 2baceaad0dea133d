#pragma once
// The text-drawing state of each drawing thread: the window thread and the six
// draw workers have one each, in a table of seven. A draw job takes a copy of
// its starter's state along, and the worker draws its text with that copy.
#include <cstdint>

constexpr int32_t kKtTextStateCount = 7;
constexpr int32_t kKtTextStateSize = 320;
constexpr int32_t kKtTextCounterCount = 12;

struct KtTextState {
  // Entries queued this frame, by kind; they start again with every frame and
  // with every job that takes a copy of the state.
  int32_t counters[kKtTextCounterCount];
  int32_t enabled;        // font enable word
  int32_t shader_shadow;  // shadow drawn by the text shader
  // The drawing fields of the font renderer (position, colour, scale, font,
  // queues), owned by it.
  uint8_t drawing[kKtTextStateSize - (kKtTextCounterCount + 2) * 4];
};
static_assert(sizeof(KtTextState) == kKtTextStateSize, "snapshots copy exactly this many bytes");

// State `index` (0 the window thread, 1-6 the draw workers), or null.
KtTextState* KtTextGetState(int32_t index);
// The calling thread's state, by its drawing slot; null on other threads.
KtTextState* KtTextGetCurrentState();

// Every state to its start values: counters 0, text enabled, no shader shadow.
void KtTextInitStates();

// A copy of the calling thread's state in its frame memory, or null.
KtTextState* KtTextSnapshotState();
// The calling thread's state := the snapshot, with its counters cleared.
void KtTextApplyState(const KtTextState* snapshot);
// End of frame: the counters of every state start again.
void KtTextResetFrame();
