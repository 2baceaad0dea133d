#pragma once
// Engine modules: named records of up to four start and end hooks, grouped in
// three ordered tables ("Kernel Layer", "Hardware Layer", "System Layer").
// Names and order are fixed; layers above the kernel fill in the hooks they own
// with KtModuleSetHooks from their install functions.
#include <cstdint>

using KtModuleHook = void (*)();

struct KtModule {
  const char* name;  // 18 characters, padded with blanks on the right
  KtModuleHook HardInit;
  KtModuleHook HardFinal;
  KtModuleHook SoftInit;
  KtModuleHook SoftFinal;
};

constexpr int32_t kKtKernelLayerModuleCount = 32;
constexpr int32_t kKtHardwareLayerModuleCount = 22;
constexpr int32_t kKtSystemLayerModuleCount = 5;

KtModule* KtGetKernelLayerModules();
KtModule* KtGetHardwareLayerModules();
KtModule* KtGetSystemLayerModules();
// The module named `name` in any of the three tables (blank padding
// optional); null when there is none.
KtModule* KtFindModule(const char* name);

// The hook of every module hook slot that is present but does nothing, so that
// "present" and "null" stay distinguishable.
void KtModuleEmptyHook();

// Hooks run from the first record to the last (init) or the last to the first
// (final); null hooks are passed over.
void KtModuleTableHardInit(const KtModule* table, int32_t count);
void KtModuleTableSoftInit(const KtModule* table, int32_t count);
void KtModuleTableHardFinal(const KtModule* table, int32_t count);
void KtModuleTableSoftFinal(const KtModule* table, int32_t count);

// Kernel, Hardware, System layer in this order.
void KtInitModulesHard();
void KtInitModulesSoft();
// The heaps' shutdown hook, then System, Hardware, Kernel layer.
void KtFinalModulesHard();
// The game server's last frame (KtGameServer::RunFinalFrame, skipped while
// there is no game server), then System, Hardware, Kernel layer.
void KtFinalModulesSoft();

// Installs hooks on the module named `name` (blank padding optional). A null
// argument leaves that hook as it is, so a layer only names the hooks it owns.
// Returns 1 when the module exists, else 0.
int32_t KtModuleSetHooks(const char* name, KtModuleHook hard_init, KtModuleHook hard_final, KtModuleHook soft_init,
                         KtModuleHook soft_final);
