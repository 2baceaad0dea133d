// The game binary. For now it starts the engine modules and runs one named
// engine thread; it grows into the whole game.
#include <cstdio>
#include <cstring>

#include "graphics/graphics_install.h"
#include "kernel/heap.h"
#include "kernel/module.h"
#include "kernel/thread.h"
#include "platform/message_box.h"
#include "text/text_install.h"

namespace {

int32_t EngineThreadBody(KtThread* thread, void* user_data) {
  (void)thread;
  *static_cast<int*>(user_data) = 1;
  return 0;
}

void PrintUsage() {
  std::printf(
      "Usage: q7 [options]\n"
      "  -dir PATH                    host root holding the data directory (default \".\")\n"
      "  --override_host_root=\"PATH\"  replaces the host root\n"
      "  --headless                   no window, no dialogs\n"
      "  --help                       this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      PrintUsage();
      return 0;
    }
    if (std::strcmp(argv[i], "--headless") == 0) platform::SetHeadless(true);
  }

  // The layers above the kernel connect to it, then every engine module starts.
  KtHeap::GetHeapTable();
  KtGraphicsInstall();
  KtTextInstall();
  KtInitModulesHard();
  KtInitModulesSoft();

  int ran = 0;
  {
    KtThread engine("MainThread", EngineThreadBody, &ran, kKtThreadHookMain, nullptr);
    engine.Start(0x200000, kKtThreadPriorityNormal);
    engine.WaitFinished();
  }
  if (!ran) {
    std::fprintf(stderr, "q7: the engine thread did not run\n");
    return 1;
  }
  return 0;
}
