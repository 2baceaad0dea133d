#pragma once
// The engine keyboard: registers with the keyboard server when constructed
// (when there is one) and receives the key set it reads every frame.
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

  bool IsHeld(int32_t key) const { return held_.Test(key); }
  bool IsPressed(int32_t key) const { return pressed_.Test(key); }
  bool IsReleased(int32_t key) const { return released_.Test(key); }
  const KtKeySet& held() const { return held_; }
  KtKeyboardServer* server() const { return list_link.owner; }
  KtKeyboard* next() const { return list_link.next; }
  KtKeyboard* previous() const { return list_link.previous; }

  // Written by the server's list only.
  KtOwnedLink<KtKeyboard, KtKeyboardServer> list_link;

 private:
  KtKeySet held_;
  KtKeySet previous_held_;
  KtKeySet pressed_;
  KtKeySet released_;
};
