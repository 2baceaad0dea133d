#include "media/media_install.h"

#include "kernel/engine_servers.h"
#include "kernel/game_server.h"  // KtGameServerParameters
#include "kernel/log.h"
#include "media/keyboard_server.h"
#include "media/mouse_server.h"
#include "media/pad_server.h"
#include "media/sound_server.h"
#include "platform/input_device.h"

namespace {

platform::InputDevice* g_input_device = nullptr;

// Each factory makes its server and puts it in force; a failed allocation
// leaves the slot null, which every caller tests.
KtIPadServer* CreatePadServer(const KtGameServerParameters&) {
  auto* server = new KtPadServer();
  KtGetEngineServers().pad = server;
  return server;
}

KtIMouseServer* CreateMouseServer(const KtGameServerParameters&) {
  auto* server = new KtMouseServer();
  KtGetEngineServers().mouse = server;
  return server;
}

KtIKeyboardServer* CreateKeyboardServer(const KtGameServerParameters&) {
  auto* server = new KtKeyboardServer();
  KtGetEngineServers().keyboard = server;
  return server;
}

KtISoundServer* CreateSoundServer(const KtGameServerParameters& parameters) {
  auto* server = new KtSoundServer(parameters.sound_server_setting);
  KtGetEngineServers().sound = server;
  return server;
}

}  // namespace

void KtMediaInstall() {
  KtEngineServerFactories& factories = KtGetEngineServerFactories();
  factories.pad = &CreatePadServer;
  factories.mouse = &CreateMouseServer;
  factories.keyboard = &CreateKeyboardServer;
  factories.sound = &CreateSoundServer;
}

void KtMediaSetInputDevice(platform::InputDevice* device) { g_input_device = device; }
platform::InputDevice* KtMediaGetInputDevice() { return g_input_device; }

void KtMediaReport(const char* event) {
  KtLog(KtLogLevel::kInfo, "%s", event);
  if (g_input_device != nullptr) g_input_device->Report(event);
}
