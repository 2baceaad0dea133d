#include "media/keyboard_server.h"

#include "media/keyboard.h"
#include "media/media_install.h"
#include "platform/input_device.h"

KtKeyboardServer::KtKeyboardServer() = default;

KtKeyboardServer::~KtKeyboardServer() {
  while (KtKeyboard* keyboard = keyboards_.first()) _Remove(keyboard);
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.keyboard == this) servers.keyboard = nullptr;
}

void KtKeyboardServer::Update() {
  keys_.Clear();
  if (platform::InputDevice* device = KtMediaGetInputDevice()) device->PollKeys(keys_.words);
  for (KtKeyboard* keyboard = keyboards_.first(); keyboard != nullptr; keyboard = keyboard->next()) keyboard->Update(keys_);
}

void KtKeyboardServer::_Add(KtKeyboard* keyboard) { keyboards_.Append(this, keyboard); }

void KtKeyboardServer::_Remove(KtKeyboard* keyboard) { keyboards_.Remove(this, keyboard); }
