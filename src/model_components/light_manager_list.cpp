#include "model_components/light_manager_list.h"

#include <mutex>

namespace Op {
namespace Light {

namespace {
ManagerList* g_list = nullptr;
// Registration (logic thread) against the window thread's reads.
std::mutex g_lock;

Manager* LastOf(const ManagerList* list) {
  Manager* manager = nullptr;
  if (list != nullptr) list->GetLast(&manager);
  return manager;
}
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
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_list != nullptr) g_list->PushBack(manager);
}

void RemoveManager(Manager* manager) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_list != nullptr) g_list->RemoveValue(manager);
}

Manager* GetCurrentManager() {
  std::lock_guard<std::mutex> hold(g_lock);
  return LastOf(g_list);
}

ManagerListHold::ManagerListHold() { g_lock.lock(); }
ManagerListHold::~ManagerListHold() { g_lock.unlock(); }
Manager* ManagerListHold::GetCurrent() const { return LastOf(g_list); }

}  // namespace Light
}  // namespace Op
