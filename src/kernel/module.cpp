#include "kernel/module.h"

#include <cstddef>
#include <cstring>

#include "kernel/game_server.h"
#include "kernel/heap.h"
#include "kernel/thread.h"
#include "kernel/timer.h"

void KtModuleEmptyHook() {}

namespace {

// Every module name is exactly 18 characters; the check runs at compile time.
template <size_t N>
consteval const char* Name(const char (&name)[N]) {
  static_assert(N == 19, "module names are 18 characters, blank-padded");
  return name;
}

constexpr KtModuleHook kEmpty = &KtModuleEmptyHook;

// "hard": both hard hooks present, both soft hooks null.
constexpr KtModule Hard(const char* name) { return {name, kEmpty, kEmpty, nullptr, nullptr}; }
// "all": all four present.
constexpr KtModule All(const char* name) { return {name, kEmpty, kEmpty, kEmpty, kEmpty}; }

// One module a line.
// clang-format off
KtModule g_kernel_layer[kKtKernelLayerModuleCount] = {
    Hard(Name("Kernel Layer      ")),
    Hard(Name("Heap              ")),  // the heap table builds itself on first use
    Hard(Name("Math              ")),
    Hard(Name("Console           ")),
    Hard(Name("Align             ")),
    Hard(Name("Endian            ")),
    Hard(Name("Chunk             ")),
    Hard(Name("Hash              ")),
    Hard(Name("List              ")),
    Hard(Name("Rect              ")),
    Hard(Name("Memory            ")),
    Hard(Name("Random            ")),
    Hard(Name("String            ")),
    Hard(Name("Color             ")),
    Hard(Name("Vmx               ")),
    Hard(Name("Vector            ")),
    Hard(Name("Matrix            ")),
    Hard(Name("Spline            ")),
    {Name("Timer             "), &InitTimer, kEmpty, nullptr, nullptr},
    Hard(Name("Cache             ")),
    Hard(Name("Clock             ")),
    Hard(Name("BitTable          ")),
    Hard(Name("Stack             ")),
    Hard(Name("Array             ")),
    Hard(Name("Dictionary        ")),
    Hard(Name("DynamicPacket     ")),
    Hard(Name("Collision         ")),
    Hard(Name("Compress          ")),
    // The thread that starts the modules is the window thread.
    {Name("Thread            "), &RecordPrimaryThreadId, kEmpty, nullptr, nullptr},
    {Name("Tls               "), &KtGlobalLockInit, &KtGlobalLockDelete, nullptr, nullptr},
    Hard(Name("Io                ")),
    Hard(Name("Remote            ")),
};

// The graphics, text, model and postprocess layers install the hooks that do
// work here; the debug-menu system installs "DebugMenu"'s.
KtModule g_hardware_layer[kKtHardwareLayerModuleCount] = {
    Hard(Name("Hardware Layer    ")),
    All(Name("Env               ")),
    Hard(Name("EnvAttribute      ")),
    All(Name("EnvAttributePacket")),
    All(Name("ShaderEmbedded    ")),
    Hard(Name("Camera            ")),
    Hard(Name("DrawState         ")),
    All(Name("Prim              ")),
    Hard(Name("Font              ")),
    Hard(Name("File              ")),
    Hard(Name("Job               ")),
    All(Name("Postprocess       ")),
    Hard(Name("Sound             ")),
    Hard(Name("Movie             ")),
    All(Name("Shader            ")),
    All(Name("Light             ")),
    All(Name("Resource2         ")),
    All(Name("Model2            ")),
    All(Name("DebugPrint        ")),
    Hard(Name("DebugMenu         ")),
    Hard(Name("DebugModel        ")),
    Hard(Name("DebugPerformance  ")),
};

KtModule g_system_layer[kKtSystemLayerModuleCount] = {
    Hard(Name("System Layer      ")),
    Hard(Name("Task              ")),
    Hard(Name("Gsc               ")),
    Hard(Name("Game              ")),
    All(Name("Light Probe       ")),
};
// clang-format on

// Compares a table name with a caller's name, ignoring blank padding on both.
bool SameName(const char* padded, const char* name) {
  size_t padded_length = std::strlen(padded);
  while (padded_length > 0 && padded[padded_length - 1] == ' ') --padded_length;
  size_t name_length = std::strlen(name);
  while (name_length > 0 && name[name_length - 1] == ' ') --name_length;
  return padded_length == name_length && std::memcmp(padded, name, name_length) == 0;
}

}  // namespace

KtModule* KtFindModule(const char* name) {
  if (name == nullptr) return nullptr;
  struct Table {
    KtModule* records;
    int32_t count;
  };
  const Table tables[] = {{g_kernel_layer, kKtKernelLayerModuleCount},
                          {g_hardware_layer, kKtHardwareLayerModuleCount},
                          {g_system_layer, kKtSystemLayerModuleCount}};
  for (const Table& table : tables)
    for (int32_t i = 0; i < table.count; ++i)
      if (SameName(table.records[i].name, name)) return &table.records[i];
  return nullptr;
}

KtModule* KtGetKernelLayerModules() { return g_kernel_layer; }
KtModule* KtGetHardwareLayerModules() { return g_hardware_layer; }
KtModule* KtGetSystemLayerModules() { return g_system_layer; }

void KtModuleTableHardInit(const KtModule* table, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (table[i].HardInit != nullptr) table[i].HardInit();
}

void KtModuleTableSoftInit(const KtModule* table, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (table[i].SoftInit != nullptr) table[i].SoftInit();
}

void KtModuleTableHardFinal(const KtModule* table, int32_t count) {
  for (int32_t i = count - 1; i >= 0; --i)
    if (table[i].HardFinal != nullptr) table[i].HardFinal();
}

void KtModuleTableSoftFinal(const KtModule* table, int32_t count) {
  for (int32_t i = count - 1; i >= 0; --i)
    if (table[i].SoftFinal != nullptr) table[i].SoftFinal();
}

void KtInitModulesHard() {
  KtModuleTableHardInit(g_kernel_layer, kKtKernelLayerModuleCount);
  KtModuleTableHardInit(g_hardware_layer, kKtHardwareLayerModuleCount);
  KtModuleTableHardInit(g_system_layer, kKtSystemLayerModuleCount);
}

void KtInitModulesSoft() {
  KtModuleTableSoftInit(g_kernel_layer, kKtKernelLayerModuleCount);
  KtModuleTableSoftInit(g_hardware_layer, kKtHardwareLayerModuleCount);
  KtModuleTableSoftInit(g_system_layer, kKtSystemLayerModuleCount);
}

void KtFinalModulesHard() {
  KtHeapHardFinalHook();
  KtModuleTableHardFinal(g_system_layer, kKtSystemLayerModuleCount);
  KtModuleTableHardFinal(g_hardware_layer, kKtHardwareLayerModuleCount);
  KtModuleTableHardFinal(g_kernel_layer, kKtKernelLayerModuleCount);
}

void KtFinalModulesSoft() {
  // Device-bound objects go away only after one more frame has been presented
  // and the window has left full screen.
  if (KtGameServer* server = KtGameServer::GetInstance()) server->RunFinalFrame();
  KtModuleTableSoftFinal(g_system_layer, kKtSystemLayerModuleCount);
  KtModuleTableSoftFinal(g_hardware_layer, kKtHardwareLayerModuleCount);
  KtModuleTableSoftFinal(g_kernel_layer, kKtKernelLayerModuleCount);
}

int32_t KtModuleSetHooks(const char* name, KtModuleHook hard_init, KtModuleHook hard_final, KtModuleHook soft_init,
                         KtModuleHook soft_final) {
  KtModule* module = KtFindModule(name);
  if (module == nullptr) return 0;
  if (hard_init != nullptr) module->HardInit = hard_init;
  if (hard_final != nullptr) module->HardFinal = hard_final;
  if (soft_init != nullptr) module->SoftInit = soft_init;
  if (soft_final != nullptr) module->SoftFinal = soft_final;
  return 1;
}
