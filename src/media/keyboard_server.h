#pragma once
// The engine's keyboard server: reads the keyboard once per frame into a key
// set and hands it to every registered keyboard. The game server reaches it
// through KtIKeyboardServer. A keyboard may join or leave on the logic thread
// while the window thread updates: a lock guards the list.
#include <cstdint>
#include <mutex>

#include "kernel/engine_servers.h"
#include "kernel/owned_list.h"
#include "kernel/weak_singleton.h"
#include "media/key_set.h"

class KtKeyboard;

class KtKeyboardServer : public KtInterfaceWeakSingleton<KtKeyboardServer>, public KtIKeyboardServer {
 public:
  KtKeyboardServer();
  // Registered keyboards stay alive but are no longer updated.
  ~KtKeyboardServer() override;

  // The keys the input device holds (KtMediaSetInputDevice); none without one.
  void Update() override;

  // Window thread: the set of the last update.
  const KtKeySet& keys() const { return keys_; }
  KtKeyboard* first() const {
    std::lock_guard<std::mutex> hold(lock_);
    return keyboards_.first();
  }
  KtKeyboard* last() const {
    std::lock_guard<std::mutex> hold(lock_);
    return keyboards_.last();
  }
  int32_t count() const {
    std::lock_guard<std::mutex> hold(lock_);
    return keyboards_.count();
  }

 private:
  friend class KtKeyboard;
  void _Add(KtKeyboard* keyboard);
  void _Remove(KtKeyboard* keyboard);

  mutable std::mutex lock_;  // guards the list
  KtOwnedList<KtKeyboard, KtKeyboardServer> keyboards_;
  KtKeySet keys_;
};
