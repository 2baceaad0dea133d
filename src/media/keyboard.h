#pragma once
// The engine keyboard: registers with the keyboard server when constructed
// (when there is one) and receives the key set it reads every window frame:
// held, pressed and released keys, and the repeat set (the keys pressed this
// frame, or the whole held set once it stayed unchanged for the repeat delay
// and then every interval: 16 and 3 window frames with the defaults 15 and 2).
// The window thread updates it while the logic thread asks it, so its sets are
// kept in atomic words (each query reads one word; a set read as a whole is
// a copy of the four).
#include <atomic>
#include <cstdint>

#include "kernel/owned_list.h"
#include "media/key_set.h"

class KtKeyboardServer;

class KtKeyboard {
 public:
  KtKeyboard();
  virtual ~KtKeyboard();
  KtKeyboard(const KtKeyboard&) = delete;
  KtKeyboard& operator=(const KtKeyboard&) = delete;

  // The frame's key set: held, pressed and released keys follow from it.
  void Update(const KtKeySet& keys);

  bool IsHeld(int32_t key) const { return Test(held_, key); }
  bool IsPressed(int32_t key) const { return Test(pressed_, key); }
  bool IsReleased(int32_t key) const { return Test(released_, key); }
  bool IsRepeat(int32_t key) const { return Test(repeat_, key); }
  KtKeySet held() const { return Load(held_); }
  KtKeySet pressed() const { return Load(pressed_); }
  KtKeySet released() const { return Load(released_); }
  KtKeySet repeat() const { return Load(repeat_); }
  // The pressed, released and repeat sets of every update since the last
  // take, joined: a reader slower than the updates (the logic thread, which
  // may see two window frames between two of its own) loses no edge and
  // counts each once. Takes them: the next call sees only newer edges.
  struct Edges {
    KtKeySet pressed, released, repeat;
  };
  Edges TakeEdges();
  // Window thread (or before the threads run).
  void SetRepeat(int32_t delay, int32_t interval) {
    repeat_delay_ = delay;
    repeat_interval_ = interval;
  }
  // Joins the keyboard server when it was made after this keyboard (a
  // keyboard made before the engine's servers reads no keys until then).
  void Attach();
  KtKeyboardServer* server() const { return list_link.owner; }
  KtKeyboard* next() const { return list_link.next; }
  KtKeyboard* previous() const { return list_link.previous; }

  // Written by the server's list only.
  KtOwnedLink<KtKeyboard, KtKeyboardServer> list_link;

 private:
  using Words = std::atomic<uint32_t>[4];
  static bool Test(const Words& words, int32_t key) {
    return key > 0 && key < kKtKeyCount && (words[key / 32].load(std::memory_order_relaxed) >> (key % 32) & 1u) != 0;
  }
  static KtKeySet Load(const Words& words) {
    KtKeySet set;
    for (int32_t i = 0; i < 4; ++i) set.words[i] = words[i].load(std::memory_order_relaxed);
    return set;
  }

  Words held_ = {};
  KtKeySet previous_held_;  // the updating thread's own
  Words pressed_ = {};
  Words released_ = {};
  Words repeat_ = {};
  Words pending_pressed_ = {};
  Words pending_released_ = {};
  Words pending_repeat_ = {};
  int32_t repeat_counter_ = 0;  // the updating thread's own, as are the two below
  int32_t repeat_delay_ = 15;
  int32_t repeat_interval_ = 2;
};
