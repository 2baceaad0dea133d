#pragma once
// The text state of each drawing thread: the window thread and the six draw
// workers have one each, in a table of seven. The printer (text_print.h)
// works on the calling thread's state. A draw job takes a copy of its
// starter's state along, and the worker prints with that copy, its four lists
// emptied.
#include <cstdint>

struct KtFont;
struct KtTextEntry;

constexpr int32_t kKtTextStateCount = 7;

// A list of frame-memory records (pushed states, cursors, print entries).
struct KtTextList {
  void* first;
  void* last;
  int32_t count;
};

// What KtTextPushState saves and KtTextPopState restores.
struct KtTextPushable {
  int32_t font_slot;
  const KtFont* font;
  int32_t user_queue;  // 0 overlay queue, 1 user queue
  char16_t fallback;
  uint32_t corner_colors[4];  // RGBA bytes in memory order; TL, TR, BR, BL
  float aspect_x, aspect_y;
  float pitch_x, pitch_y;
  float size;
  float char_height;  // 0: the font's base size
  int32_t ruby_space;
  float ruby_scale;
  int32_t align;
  int32_t single_line;
  int32_t shadow_type;
  uint32_t shadow_color;
  float shadow_offset_x, shadow_offset_y;
  float clip_left, clip_top, clip_right, clip_bottom;  // all 0: no clipping
  int32_t tags;
  int32_t single_pass_shadow;
  int32_t bidi;
  int32_t marks;
};

struct KtTextCursor {
  float origin_x, origin_y;
  float pen_x, pen_y;
};

struct KtTextState {
  int32_t enabled;  // 0: prints queue nothing and report success
  float sort_key;   // depth of the text being drawn (set by the flush)
  KtTextCursor cursor;
  KtTextPushable pushable;
  int32_t mirroring;  // not part of the pushed block
  KtTextList cursor_stack;
  KtTextList state_stack;
  KtTextList overlay_queue;
  KtTextList user_queue;
};

// State `index` (0 the window thread, 1-6 the draw workers), or null.
KtTextState* KtTextGetState(int32_t index);
// The calling thread's state, by its drawing slot; null on other threads.
KtTextState* KtTextGetCurrentState();

// Every state to its defaults, lists empty.
void KtTextInitStates();
// One state to its defaults.
void KtTextResetState(KtTextState* state);

// A copy of the calling thread's state in its frame memory, or null.
KtTextState* KtTextSnapshotState();
// The calling thread's state := the snapshot, with its four lists emptied.
void KtTextApplyState(const KtTextState* snapshot);
// End of frame: every state's lists start again (their records die with the frame).
void KtTextResetFrame();
