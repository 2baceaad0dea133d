#pragma once
// The engine keyboard: registers with the keyboard server when constructed
// (when there is one) and receives the key set it reads every window frame:
// held, pressed and released keys, and the repeat set (the keys pressed this
// frame, or the whole held set once it stayed unchanged for the repeat delay
// and then every interval: 16 and 3 window frames with the defaults 15 and 2).
// The window thread updates it while the logic thread asks it, so its sets are
// kept under a lock: each query reads them there, and a reader that wants one
// frame's whole state takes a copy of it (TakeFrame).
#include <cstdint>
#include <mutex>

#include "kernel/owned_list.h"
#include "media/key_set.h"

class KtKeyboardServer;

class KtKeyboard {
 public:
  KtKeyboard();
  // A keyboard of its own that never joins the server: its owner hands it the
  // key sets (the input layer's keyboard for keys that follow logic frames).
  struct Detached {};
  explicit KtKeyboard(Detached) {}
  virtual ~KtKeyboard();
  KtKeyboard(const KtKeyboard&) = delete;
  KtKeyboard& operator=(const KtKeyboard&) = delete;

  // The frame's key set: held, pressed and released keys follow from it.
  void Update(const KtKeySet& keys);

  bool IsHeld(int32_t key) const { return held().Test(key); }
  bool IsPressed(int32_t key) const { return pressed().Test(key); }
  bool IsReleased(int32_t key) const { return released().Test(key); }
  bool IsRepeat(int32_t key) const { return repeat().Test(key); }
  KtKeySet held() const { return Get(&Sets::held); }
  KtKeySet pressed() const { return Get(&Sets::pressed); }
  KtKeySet released() const { return Get(&Sets::released); }
  KtKeySet repeat() const { return Get(&Sets::repeat); }
  // The pressed, released and repeat sets of every update since the last
  // take, joined: a reader slower than the updates (the logic thread, which
  // may see two window frames between two of its own) loses no edge and
  // counts each once. Takes them: the next call sees only newer edges.
  struct Edges {
    KtKeySet pressed, released, repeat;
  };
  Edges TakeEdges();
  // The reader's hand-over, under one lock: the keys held at the last
  // update, and with `edges` the joined edges, taken (without: none, and
  // they wait).
  struct Frame {
    KtKeySet held;
    Edges edges;
  };
  Frame TakeFrame(bool edges);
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
  struct Sets {
    KtKeySet held, pressed, released, repeat;
  };
  KtKeySet Get(KtKeySet Sets::*set) const {
    std::lock_guard<std::mutex> hold(lock_);
    return sets_.*set;
  }

  mutable std::mutex lock_;  // guards the two below
  Sets sets_;
  Edges pending_;
  KtKeySet previous_held_;  // the updating thread's own, as are the three below
  int32_t repeat_counter_ = 0;
  int32_t repeat_delay_ = 15;
  int32_t repeat_interval_ = 2;
};
