#pragma once
// Run-time class records of the GX framework: a name and a parent record per
// class, registered in one global list while static objects are built, so that
// objects can report their class and be tested against the class tree without
// the compiler's type information.
#include <cstdint>

namespace GX {

// What a creator gives back: the new object and a value that goes with it.
struct GxCreateResult {
  void* object;
  intptr_t value;
};

// Something that can make an instance of a class; a record owns its creators.
class GxRuntimeClassCreator {
 public:
  virtual ~GxRuntimeClassCreator() = default;
  // Leaves {null, 0} in `out` when it does not answer.
  virtual void Create(GxCreateResult* out, void* argument) = 0;

  GxRuntimeClassCreator* next = nullptr;
};

// A named message handler; a record owns its handlers.
class GxRuntimeClassHandler {
 public:
  virtual ~GxRuntimeClassHandler() = default;
  // Non-zero: handled, later handlers are not asked.
  virtual int32_t Handle(void* argument) = 0;

  GxRuntimeClassHandler* next = nullptr;
};

class GxRuntimeClass {
 public:
  // Registers the record at the head of the manager's list.
  GxRuntimeClass(const char* name, GxRuntimeClass* parent);
  // Frees the creators, handlers and handler nodes and leaves the registry.
  virtual ~GxRuntimeClass();
  GxRuntimeClass(const GxRuntimeClass&) = delete;
  GxRuntimeClass& operator=(const GxRuntimeClass&) = delete;

  // The address of the described class's static record pointer.
  virtual GxRuntimeClass** GetStaticSlot() = 0;

  const char* GetName() const { return name_; }
  GxRuntimeClass* GetParent() const { return parent_; }
  GxRuntimeClass* GetNext() const { return next_; }

  // Asks the creators in order; the first non-null object wins. {null, 0} when none answers.
  GxCreateResult Create(void* argument);
  // Appends at the tail; the record takes ownership. Null is ignored.
  void AddCreator(GxRuntimeClassCreator* creator);
  // Appends at the tail of the node named `name`, made at the head of the node list when
  // missing; the record takes ownership. A node made for a null name is never dispatched to.
  void AddHandler(const char* name, GxRuntimeClassHandler* handler);
  // Calls the handlers of the node named `name` in order until one returns non-zero:
  // 1 then, else 0 (also when no node matches).
  int32_t Dispatch(const char* name, void* argument);

 private:
  friend class GxRuntimeClassManager;
  struct HandlerNode {
    const char* name;
    GxRuntimeClassHandler* handlers;
    HandlerNode* next;
  };

  const char* name_;
  GxRuntimeClass* parent_;
  GxRuntimeClassCreator* creators_ = nullptr;
  HandlerNode* handler_nodes_ = nullptr;
  GxRuntimeClass* next_ = nullptr;
};

// The record of class T. Build it through a function-local static of T so that a
// parent's record always exists before its children's (see GX_RUNTIME_CLASS_DEFINE).
template <class T>
class GxRuntimeClassImpl final : public GxRuntimeClass {
 public:
  GxRuntimeClassImpl(const char* name, GxRuntimeClass* parent) : GxRuntimeClass(name, parent) {
    T::runtime_class_ = this;
  }
  GxRuntimeClass** GetStaticSlot() override { return &T::runtime_class_; }
};

// The registry: the head of the list of every record, from the last registered to the first.
class GxRuntimeClassManager {
 public:
  virtual ~GxRuntimeClassManager() = default;

  // Built on first use (the first registration) and destroyed at exit.
  static GxRuntimeClassManager* GetInstance();
  // The first record in list order whose name equals `name` byte for byte; null if none.
  GxRuntimeClass* FindByName(const char* name) const;
  GxRuntimeClass* GetFirst() const { return first_; }

 private:
  friend class GxRuntimeClass;
  GxRuntimeClassManager() = default;
  void _Register(GxRuntimeClass* record);
  void _Unregister(GxRuntimeClass* record);

  GxRuntimeClass* first_ = nullptr;
};

// 1 when `target` is `record` or one of its ancestors; 0 otherwise and for a null record.
int32_t GxIsKindOf(const GxRuntimeClass* record, const GxRuntimeClass* target);

}  // namespace GX

// Inside the class body: the static record pointer and its accessor.
#define GX_RUNTIME_CLASS_DECLARE(Class)              \
 public:                                             \
  static ::GX::GxRuntimeClass* StaticRuntimeClass(); \
                                                     \
 private:                                            \
  template <class>                                   \
  friend class ::GX::GxRuntimeClassImpl;             \
  static ::GX::GxRuntimeClass* runtime_class_

// In one source file, at namespace scope of the class: builds the record with the
// parent's record first, and registers it while static objects are built.
#define GX_RUNTIME_CLASS_DEFINE(Class, name, parent_record)             \
  ::GX::GxRuntimeClass* Class::runtime_class_ = nullptr;                \
  ::GX::GxRuntimeClass* Class::StaticRuntimeClass() {                   \
    static ::GX::GxRuntimeClassImpl<Class> record(name, parent_record); \
    return &record;                                                     \
  }                                                                     \
  [[maybe_unused]] static ::GX::GxRuntimeClass* const gx_registered_##Class = Class::StaticRuntimeClass()
