#pragma once
// The file manager: a repository of file capsules and a task that starts their
// loads from three queues ("default", "interrupt", "debug") a few at a time,
// while the file server has nothing in hand, and delivers the bytes in order.
#include <cstdint>

#include "resource/gx_resource_repository.h"
#include "kernel/task.h"

namespace GX {

class FileCap;

class FileLoadQueue {
 public:
  // Loads started per update at most.
  static constexpr int32_t kStartBudget = 5;

  explicit FileLoadQueue(const char* name) : name_(name) {}
  // Releases the capsules still held.
  virtual ~FileLoadQueue();
  FileLoadQueue(const FileLoadQueue&) = delete;
  FileLoadQueue& operator=(const FileLoadQueue&) = delete;

  struct Node {
    FileCap* capsule;
    Node* next;
  };
  struct List {
    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;
  };

  const char* GetName() const { return name_; }
  const List& GetLoading() const { return loading_; }
  const List& GetPending() const { return pending_; }
  bool Contains(const FileCap* capsule) const;
  FileLoadQueue* GetNext() const { return next_; }

 private:
  friend class FileManager;
  // Takes a reference; false when no node could be made.
  static bool _Append(List* list, FileCap* capsule);
  // Unlinks the head and returns its capsule with the list's reference.
  static FileCap* _PopHead(List* list);
  // Unlinks every node of the capsule, releasing their references.
  static void _RemoveAll(List* list, FileCap* capsule);
  static bool _Contains(const List& list, const FileCap* capsule);
  static void _Clear(List* list);

  const char* name_;
  List loading_;
  List pending_;
  int32_t start_budget_ = kStartBudget;
  FileLoadQueue* next_ = nullptr;
};

class FileManager : public ResRep, public KtTask {
  GX_RUNTIME_CLASS_DECLARE(FileManager);

 public:
  // A repository "file" of `capacity` buckets, a task under `parent` (may be null), attached to `repository`.
  FileManager(KtTask* parent, ResRep* repository, uint32_t capacity);
  ~FileManager() override;

  GxRuntimeClass* GetRuntimeClass() const override;

  // The capsule that ends up queued: an already held capsule of the same hash
  // replaces the new one. Null when nothing could be queued.
  FileCap* QueueDefault(FileCap* capsule) { return _Queue(default_, capsule); }
  FileCap* QueueInterrupt(FileCap* capsule) { return _Queue(interrupt_, capsule); }
  FileCap* QueueDebug(FileCap* capsule) { return _Queue(debug_, capsule); }
  // Out of every queue, then closed.
  void Remove(FileCap* capsule);
  // One step of every queue.
  void Update();
  void PrePhase2() override { Update(); }

  bool IsQueued(const FileCap* capsule) const;
  FileLoadQueue* GetDefaultQueue() const { return default_; }
  FileLoadQueue* GetInterruptQueue() const { return interrupt_; }
  FileLoadQueue* GetDebugQueue() const { return debug_; }
  FileLoadQueue* GetFirstQueue() const { return queues_; }

 private:
  FileCap* _Queue(FileLoadQueue* queue, FileCap* capsule);

  FileLoadQueue* queues_ = nullptr;
  FileLoadQueue* default_ = nullptr;
  FileLoadQueue* interrupt_ = nullptr;
  FileLoadQueue* debug_ = nullptr;
};

}  // namespace GX
