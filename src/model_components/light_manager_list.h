#pragma once
// The scene-light managers of the game in one process-wide list of 8: every
// consumer of lights uses the most recently registered manager. Start-up
// creates the list (before any manager) and it lives for the whole run. The
// managers themselves come with the 3D world; so far the list and its
// registration exist.
#include "model_components/list_in_array.h"

namespace Op {
namespace Light {

class Manager;

using ManagerList = ListInArray<Manager*, 8>;

// Creates the list unless it exists; the list.
ManagerList* CreateManagerList();
bool ManagerListExists();
ManagerList* GetManagerList();  // null before CreateManagerList
void DestroyManagerList();      // tests

// Registration: a full list (or no list) ignores the add; removing takes the
// manager's first entry. Both wait while another thread holds the list
// (ManagerListHold).
void AddManager(Manager* manager);
void RemoveManager(Manager* manager);
// The most recently registered manager; null when none (or no list).
Manager* GetCurrentManager();

// Holds the list still: while held no manager joins or leaves it, so a
// manager read through the hold outlives it as long as its owner takes it out
// of the list (RemoveManager) before destroying it. The window thread holds
// it while it reads the current manager's lights; the logic thread's unload
// of a stage waits in RemoveManager until the read ends. Do not register,
// remove or call GetCurrentManager on the holding thread.
class ManagerListHold {
 public:
  ManagerListHold();
  ~ManagerListHold();
  ManagerListHold(const ManagerListHold&) = delete;
  ManagerListHold& operator=(const ManagerListHold&) = delete;
  // GetCurrentManager under the hold.
  Manager* GetCurrent() const;
};

}  // namespace Light
}  // namespace Op
