#include "resource/gx_file_manager.h"

#include <new>

#include "files/file_server.h"
#include "resource/gx_file_capsule.h"

namespace GX {

GX_RUNTIME_CLASS_DEFINE(FileManager, "FileManager", ResRep::StaticRuntimeClass());

namespace {
// Load-chain states in which the file server holds no current file: idle, or woken
// and about to pick one.
constexpr int32_t kChainLastFreeState = 1;
}  // namespace

// ---- FileLoadQueue

FileLoadQueue::~FileLoadQueue() {
  _Clear(&loading_);
  _Clear(&pending_);
}

bool FileLoadQueue::_Append(List* list, FileCap* capsule) {
  Node* node = new (std::nothrow) Node{capsule, nullptr};
  if (node == nullptr) return false;
  capsule->AddRef();
  if (list->tail != nullptr) {
    list->tail->next = node;
  } else {
    list->head = node;
  }
  list->tail = node;
  ++list->count;
  return true;
}

FileCap* FileLoadQueue::_PopHead(List* list) {
  Node* node = list->head;
  if (node == nullptr) return nullptr;
  list->head = node->next;
  if (list->head == nullptr) list->tail = nullptr;
  --list->count;
  FileCap* capsule = node->capsule;
  delete node;
  return capsule;
}

void FileLoadQueue::_RemoveAll(List* list, FileCap* capsule) {
  Node* previous = nullptr;
  for (Node* node = list->head; node != nullptr;) {
    Node* next = node->next;
    if (node->capsule == capsule) {
      if (previous != nullptr) {
        previous->next = next;
      } else {
        list->head = next;
      }
      if (list->tail == node) list->tail = previous;
      --list->count;
      delete node;
      capsule->Release();
    } else {
      previous = node;
    }
    node = next;
  }
}

bool FileLoadQueue::_Contains(const List& list, const FileCap* capsule) {
  for (const Node* node = list.head; node != nullptr; node = node->next)
    if (node->capsule == capsule) return true;
  return false;
}

bool FileLoadQueue::Contains(const FileCap* capsule) const {
  return _Contains(loading_, capsule) || _Contains(pending_, capsule);
}

void FileLoadQueue::_Clear(List* list) {
  while (FileCap* capsule = _PopHead(list)) capsule->Release();
}

// ---- FileManager

FileManager::FileManager(KtTask* parent, ResRep* repository, uint32_t capacity)
    : ResRep("file", capacity), KtTask(parent, "") {
  default_ = new (std::nothrow) FileLoadQueue("default");
  interrupt_ = new (std::nothrow) FileLoadQueue("interrupt");
  debug_ = new (std::nothrow) FileLoadQueue("debug");
  FileLoadQueue** link = &queues_;
  for (FileLoadQueue* queue : {default_, interrupt_, debug_}) {
    if (queue == nullptr) continue;
    *link = queue;
    link = &queue->next_;
  }
  ResRep::Attach(repository, this);
}

FileManager::~FileManager() {
  // Capsules released here detach from the manager, and each detach releases the
  // manager once: hold it so that none of those releases deletes it a second time.
  AddRef();
  while (queues_ != nullptr) {
    FileLoadQueue* queue = queues_;
    queues_ = queue->next_;
    delete queue;
  }
  default_ = interrupt_ = debug_ = nullptr;
}

GxRuntimeClass* FileManager::GetRuntimeClass() const { return StaticRuntimeClass(); }

bool FileManager::IsQueued(const FileCap* capsule) const {
  for (const FileLoadQueue* queue = queues_; queue != nullptr; queue = queue->next_)
    if (queue->Contains(capsule)) return true;
  return false;
}

FileCap* FileManager::_Queue(FileLoadQueue* queue, FileCap* capsule) {
  if (queue == nullptr || capsule == nullptr) return nullptr;
  if (capsule->GetOwner() == nullptr) {
    ResCap* held = ResRep::Attach(this, capsule);
    if (held == capsule) return FileLoadQueue::_Append(&queue->pending_, capsule) ? capsule : nullptr;
    // The newcomer may be gone now; only a file capsule can go on with its name.
    if (held == nullptr || !held->IsKindOf(FileCap::StaticRuntimeClass())) return nullptr;
    capsule = static_cast<FileCap*>(held);
  }
  if (capsule->IsLoaded() || IsQueued(capsule)) return capsule;
  if (capsule->IsLoading()) return FileLoadQueue::_Append(&queue->loading_, capsule) ? capsule : nullptr;
  if (capsule->IsState3()) return capsule;
  if (capsule->IsClosed()) capsule->ResetToIdle();
  return FileLoadQueue::_Append(&queue->pending_, capsule) ? capsule : nullptr;
}

void FileManager::Remove(FileCap* capsule) {
  if (capsule == nullptr) return;
  // The queues' references may be the last ones: keep the capsule alive for its close.
  capsule->AddRef();
  for (FileLoadQueue* queue = queues_; queue != nullptr; queue = queue->next_) {
    FileLoadQueue::_RemoveAll(&queue->loading_, capsule);
    FileLoadQueue::_RemoveAll(&queue->pending_, capsule);
  }
  capsule->Close();
  capsule->Release();
}

void FileManager::Update() {
  if (GetFileServerChainState() <= kChainLastFreeState) {
    int32_t started = 0;
    for (FileLoadQueue* queue = queues_; queue != nullptr; queue = queue->next_) {
      for (int32_t i = 0; i < queue->start_budget_ && queue->pending_.head != nullptr; ++i) {
        FileCap* capsule = FileLoadQueue::_PopHead(&queue->pending_);
        capsule->StartLoad();
        ++started;
        if (!capsule->IsClosed()) FileLoadQueue::_Append(&queue->loading_, capsule);
        capsule->Release();  // the pending list's reference
      }
    }
    if (started > 0) {
      if (KtFileServer* server = KtFileServer::GetInstance()) server->Wake();
    }
  }
  for (FileLoadQueue* queue = queues_; queue != nullptr; queue = queue->next_) {
    for (FileLoadQueue::Node* node = queue->loading_.head; node != nullptr; node = node->next)
      node->capsule->DeliverEarly();
    FileLoadQueue::Node* head = queue->loading_.head;
    if (head == nullptr) continue;
    FileCap* capsule = head->capsule;
    capsule->AddRef();
    // The hooks may have changed the list: only the same head leaves.
    if (capsule->Update() != 0 && queue->loading_.head != nullptr && queue->loading_.head->capsule == capsule) {
      FileLoadQueue::_PopHead(&queue->loading_)->Release();
    }
    capsule->Release();
  }
}

}  // namespace GX
