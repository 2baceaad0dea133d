#include "resource/gx_runtime_class.h"

#include <cstring>

namespace GX {

GxRuntimeClass::GxRuntimeClass(const char* name, GxRuntimeClass* parent) : name_(name), parent_(parent) {
  GxRuntimeClassManager::GetInstance()->_Register(this);
}

GxRuntimeClass::~GxRuntimeClass() {
  // Process records go at exit, after nothing looks them up; a shorter-lived record
  // must not stay behind in the list.
  GxRuntimeClassManager::GetInstance()->_Unregister(this);
  while (creators_ != nullptr) {
    GxRuntimeClassCreator* next = creators_->next;
    delete creators_;
    creators_ = next;
  }
  while (handler_nodes_ != nullptr) {
    HandlerNode* node = handler_nodes_;
    handler_nodes_ = node->next;
    while (node->handlers != nullptr) {
      GxRuntimeClassHandler* next = node->handlers->next;
      delete node->handlers;
      node->handlers = next;
    }
    delete node;
  }
}

GxCreateResult GxRuntimeClass::Create(void* argument) {
  for (GxRuntimeClassCreator* creator = creators_; creator != nullptr; creator = creator->next) {
    GxCreateResult result{nullptr, 0};
    creator->Create(&result, argument);
    if (result.object != nullptr) return result;
  }
  return GxCreateResult{nullptr, 0};
}

void GxRuntimeClass::AddCreator(GxRuntimeClassCreator* creator) {
  if (creator == nullptr) return;
  creator->next = nullptr;
  GxRuntimeClassCreator** tail = &creators_;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = creator;
}

namespace {
bool SameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }
}  // namespace

void GxRuntimeClass::AddHandler(const char* name, GxRuntimeClassHandler* handler) {
  if (handler == nullptr) return;
  HandlerNode* node = handler_nodes_;
  while (node != nullptr && !SameName(node->name, name)) node = node->next;
  if (node == nullptr) {
    node = new HandlerNode{name, nullptr, handler_nodes_};
    if (node == nullptr) {
      delete handler;  // the record owns it, and has nowhere to keep it
      return;
    }
    handler_nodes_ = node;
  }
  handler->next = nullptr;
  GxRuntimeClassHandler** tail = &node->handlers;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = handler;
}

int32_t GxRuntimeClass::Dispatch(const char* name, void* argument) {
  HandlerNode* node = handler_nodes_;
  while (node != nullptr && !SameName(node->name, name)) node = node->next;
  if (node == nullptr) return 0;
  for (GxRuntimeClassHandler* handler = node->handlers; handler != nullptr; handler = handler->next) {
    if (handler->Handle(argument) != 0) return 1;
  }
  return 0;
}

GxRuntimeClassManager* GxRuntimeClassManager::GetInstance() {
  static GxRuntimeClassManager manager;
  return &manager;
}

GxRuntimeClass* GxRuntimeClassManager::FindByName(const char* name) const {
  for (GxRuntimeClass* record = first_; record != nullptr; record = record->next_) {
    if (SameName(record->name_, name)) return record;
  }
  return nullptr;
}

void GxRuntimeClassManager::_Register(GxRuntimeClass* record) {
  record->next_ = first_;
  first_ = record;
}

void GxRuntimeClassManager::_Unregister(GxRuntimeClass* record) {
  for (GxRuntimeClass** link = &first_; *link != nullptr; link = &(*link)->next_) {
    if (*link == record) {
      *link = record->next_;
      record->next_ = nullptr;
      return;
    }
  }
}

int32_t GxIsKindOf(const GxRuntimeClass* record, const GxRuntimeClass* target) {
  for (; record != nullptr; record = record->GetParent()) {
    if (record == target) return 1;
  }
  return 0;
}

}  // namespace GX
