#include "media/game_input_sources.h"

#include "kernel/service_slot.h"

namespace {

KtServiceSlot<GameInputOptions> g_options;

}  // namespace

void InstallGameInputOptions(GameInputOptions* options) { g_options.Install(options); }

GameInputOptions& GetGameInputOptions() { return g_options.Get(); }
