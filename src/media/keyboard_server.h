#pragma once
// The engine's keyboard server: reads the keyboard once per frame into a key
// set and hands it to every registered keyboard. The game server reaches it
// through KtIKeyboardServer.
#include <cstdint>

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

  const KtKeySet& keys() const { return keys_; }
  KtKeyboard* first() const { return keyboards_.first(); }
  KtKeyboard* last() const { return keyboards_.last(); }
  int32_t count() const { return keyboards_.count(); }

 private:
  friend class KtKeyboard;
  void _Add(KtKeyboard* keyboard);
  void _Remove(KtKeyboard* keyboard);

  KtOwnedList<KtKeyboard, KtKeyboardServer> keyboards_;
  KtKeySet keys_;
};
