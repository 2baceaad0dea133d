#pragma once
// The frame draw lists: calls that the logic thread asks the window thread to
// make once, with their results handed back. Five lists rotate through five
// roles, each role holding a list index or -1, and a list in at most one role:
//
//   being built (logic thread, between two WaitNextFrame calls)
//   -> published (WaitNextFrame) -> executing (GameServer::BeginFrame)
//   -> executed (GameServer::EndFrame, after its calls ran)
//   -> readable (end of the next WaitNextFrame) -> dropped (start of the one after).
//
// The hand-overs take the lock; taking a list for building and dropping it
// happen on the logic thread without it (no other thread touches that role).
#include <cstdint>
#include <mutex>

class FrameDrawLists {
 public:
  using Function = int32_t (*)(void* data);

  static constexpr int32_t kListCount = 5;
  // Callers keep to this many calls a logic frame; a call beyond it is refused.
  static constexpr int32_t kEntryCount = 100;

  enum Role : int32_t { kBuilding = 0, kPublished, kExecuting, kExecuted, kReadable, kRoleCount };

  struct Entry {
    int32_t result;
    Function function;  // null once the result was picked up
    void* data;
  };

  // The program's lists.
  static FrameDrawLists& Instance();

  FrameDrawLists();
  FrameDrawLists(const FrameDrawLists&) = delete;
  FrameDrawLists& operator=(const FrameDrawLists&) = delete;

  // --- logic thread ---
  // When the readable list holds an entry with this function and data: its
  // function and data are cleared, its result goes to `result` (when given)
  // and 1 comes back. Otherwise the call is added to the list being built: 0.
  int32_t RegisterFrameDrawCall(int32_t* result, Function function, void* data);
  // Adds the call to the list being built; returns that list's index (-1 when refused).
  int32_t AddFrameDrawCall(Function function, void* data);
  // The list being built is dropped: its calls never run.
  void ResetFrameDrawList() { roles_[kBuilding] = -1; }
  // WaitNextFrame: forget the readable list; publish the list being built;
  // take the executed list as the readable one.
  void DropReadable();
  void Publish();
  void TakeExecuted();

  // --- window thread ---
  // BeginFrame: the published list starts executing.
  void BeginExecute();
  // EndFrame: the executing list's calls run (entries without a function are
  // skipped), then it becomes the executed list. Returns how many ran.
  int32_t ExecuteAndFinish();

  // For inspection.
  int32_t role(Role which) const;
  int32_t count(int32_t list) const { return list >= 0 && list < kListCount ? counts_[list] : 0; }
  const Entry& entry(int32_t list, int32_t index) const { return entries_[list][index]; }
  int32_t refused() const { return refused_; }

 private:
  // The list being built, taken when the first call is added: the lowest index
  // that holds no role, emptied. -1 when every list holds a role.
  int32_t _BuildingList();

  mutable std::mutex lock_;
  int32_t roles_[kRoleCount];
  Entry entries_[kListCount][kEntryCount] = {};
  int32_t counts_[kListCount] = {};
  int32_t refused_ = 0;
};

// The program's lists (the names the logic code calls).
int32_t RegisterFrameDrawCall(int32_t* result, FrameDrawLists::Function function, void* data);
int32_t AddFrameDrawCall(FrameDrawLists::Function function, void* data);
void ResetFrameDrawList();
