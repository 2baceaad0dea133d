#include "model_components/light_manager_list.h"

namespace Op {
namespace Light {

namespace {
ManagerList* g_list = nullptr;
}

ManagerList* CreateManagerList() {
  if (g_list == nullptr) g_list = new ManagerList();
  return g_list;
}

bool ManagerListExists() { return g_list != nullptr; }

ManagerList* GetManagerList() { return g_list; }

void DestroyManagerList() {
  delete g_list;
  g_list = nullptr;
}

void AddManager(Manager* manager) {
  if (g_list != nullptr) g_list->PushBack(manager);
}

void RemoveManager(Manager* manager) {
  if (g_list != nullptr) g_list->RemoveValue(manager);
}

Manager* GetCurrentManager() {
  Manager* manager = nullptr;
  if (g_list != nullptr) g_list->GetLast(&manager);
  return manager;
}

}  // namespace Light
}  // namespace Op
