#include "kernel/debug/debug_menu_item.h"

#include <cstdio>

#include "kernel/module.h"

namespace {

// Constant-initialised, so that items made during static initialisation find them ready.
int32_t g_linked = 0;
KtDebugMenuItem* g_pending_head = nullptr;
KtDebugMenuRoot* g_root = nullptr;

// Kinds answered by GetKind; every item answers 0 here, so walks skip them all.
constexpr int32_t kKindDirectory = 1;
constexpr int32_t kKindFile = 2;

}  // namespace

// Made while the linked flag is still clear, so it waits on the pending list and
// is marked static when the module starts.
static KtDebugMenuItem g_top_item;

KtDebugMenuItem::KtDebugMenuItem() { _construct(nullptr); }

KtDebugMenuItem::KtDebugMenuItem(KtDebugMenuItem* parent, const char*, KtDebugMenuCallback, void*, int32_t, int32_t,
                                 int32_t) {
  _construct(parent);
}

void KtDebugMenuItem::_construct(KtDebugMenuItem* parent) {
  if (g_linked != 0) {
    if (parent != nullptr) _place(parent, -1);
  } else {
    parent_ = parent;
    RegisterPendingDebugMenuItem(this);
  }
}

KtDebugMenuItem::~KtDebugMenuItem() {
  for (KtDebugMenuItem* child = first_child_; child != nullptr; child = child->next_sibling_) child->parent_ = nullptr;
  first_child_ = nullptr;
  // Pending items keep their parent outside its child list: they must not be
  // linked to this one once it is gone.
  for (KtDebugMenuItem* pending = g_pending_head; pending != nullptr; pending = pending->pending_next_)
    if (pending->parent_ == this) pending->parent_ = nullptr;
  _leavePending();
  Unlink();
}

void KtDebugMenuItem::_leavePending() {
  for (KtDebugMenuItem** link = &g_pending_head; *link != nullptr; link = &(*link)->pending_next_) {
    if (*link == this) {
      *link = pending_next_;
      pending_next_ = nullptr;
      return;
    }
  }
}

void KtDebugMenuItem::Unlink() {
  if (prev_sibling_ != nullptr) {
    prev_sibling_->next_sibling_ = next_sibling_;
  } else if (parent_ != nullptr && parent_->first_child_ == this) {
    parent_->first_child_ = next_sibling_;
  }
  if (next_sibling_ != nullptr) next_sibling_->prev_sibling_ = prev_sibling_;
  next_sibling_ = nullptr;
  prev_sibling_ = nullptr;
  parent_ = nullptr;
}

bool KtDebugMenuItem::_isInSubtreeOf(const KtDebugMenuItem* ancestor) const {
  for (const KtDebugMenuItem* p = this; p != nullptr; p = p->parent_)
    if (p == ancestor) return true;
  return false;
}

void KtDebugMenuItem::_linkAfter(KtDebugMenuItem* parent, KtDebugMenuItem* previous) {
  Unlink();
  parent_ = parent;
  if (previous == nullptr) {
    next_sibling_ = parent->first_child_;
    parent->first_child_ = this;
  } else {
    next_sibling_ = previous->next_sibling_;
    previous->next_sibling_ = this;
  }
  prev_sibling_ = previous;
  if (next_sibling_ != nullptr) next_sibling_->prev_sibling_ = this;
}

bool KtDebugMenuItem::_place(KtDebugMenuItem* parent, int32_t position) {
  // A parent inside the item's own subtree would close a loop.
  if (parent != nullptr && parent->_isInSubtreeOf(this)) return false;
  Unlink();
  if (parent == nullptr) return true;
  KtDebugMenuItem* previous = nullptr;
  if (position != 0) {
    previous = parent->first_child_;
    if (previous != nullptr) {
      for (int32_t i = 1; (position < 0 || i < position) && previous->next_sibling_ != nullptr; ++i)
        previous = previous->next_sibling_;
    }
  }
  _linkAfter(parent, previous);
  return true;
}

void KtDebugMenuItem::AppendChild(KtDebugMenuItem* parent, KtDebugMenuItem* item) { InsertChild(parent, item, -1); }

void KtDebugMenuItem::PrependChild(KtDebugMenuItem* parent, KtDebugMenuItem* item) { InsertChild(parent, item, 0); }

void KtDebugMenuItem::InsertChild(KtDebugMenuItem* parent, KtDebugMenuItem* item, int32_t position) {
  if (item == nullptr) return;
  // Placed by hand: the pending list must not link it a second time.
  if (item->_place(parent, position)) item->_leavePending();
}

void KtDebugMenuItem::InsertChildAfter(KtDebugMenuItem* parent, KtDebugMenuItem* item, KtDebugMenuItem* sibling) {
  if (item == nullptr) return;
  if (parent == nullptr || sibling == nullptr || sibling == item || sibling->parent_ != parent) {
    InsertChild(parent, item, -1);
    return;
  }
  if (parent->_isInSubtreeOf(item)) return;
  item->_leavePending();
  item->_linkAfter(parent, sibling);
}

void KtDebugMenuItem::DeleteChildren() {
  KtDebugMenuItem* child = first_child_;
  while (child != nullptr) {
    child->DeleteChildren();
    KtDebugMenuItem* next = child->next_sibling_;
    // Static items were not made by new; they stay where they are.
    if ((child->flags_ & kKtDebugMenuItemStatic) == 0) delete child;
    child = next;
  }
}

void KtDebugMenuItem::SetUserBit(int32_t n, int32_t on) {
  if (n < 0 || n >= kKtDebugMenuUserBitCount) return;
  SetFlags(static_cast<int32_t>(0x100000u << n), on);
}

int32_t KtDebugMenuItem::TestUserBit(int32_t n) const {
  if (n < 0 || n >= kKtDebugMenuUserBitCount) return 0;
  return TestFlags(static_cast<int32_t>(0x100000u << n));
}

void KtDebugMenuItem::SetFlags(int32_t mask, int32_t on) {
  if (on != 0) {
    flags_ |= mask;
  } else {
    flags_ &= ~mask;
  }
}

int32_t* KtDebugMenuItem::GetWidth(int32_t* result) {
  if (result != nullptr) *result = 0;
  return result;
}

int32_t* KtDebugMenuItem::GetHeight(int32_t* result) {
  if (result != nullptr) *result = 0;
  return result;
}

int32_t* KtDebugMenuItem::GetValueWidth(int32_t* result) {
  if (result != nullptr) *result = 0;
  return result;
}

void KtDebugMenuRoot::RemoveChild(KtDebugMenuItem* item) {
  if (item != nullptr && item->parent() == this) item->Unlink();
}

KtDebugMenuSeparator::KtDebugMenuSeparator(KtDebugMenuItem* parent)
    : KtDebugMenuItem(parent, nullptr, nullptr, nullptr, 0, 0, 0) {}

int32_t* KtDebugMenuSeparator::GetWidth(int32_t* result) { return KtDebugMenuItem::GetWidth(result); }

int32_t* KtDebugMenuSeparator::GetHeight(int32_t* result) { return KtDebugMenuItem::GetHeight(result); }

KtDebugSlider::KtDebugSlider(KtDebugMenuItem* parent, const char* label, float, float, float, float, int32_t,
                             KtDebugMenuCallback callback, void* user_data, int32_t option0, int32_t option1)
    : KtDebugMenuItem(parent, label, callback, user_data, option0, option1, 0) {}

KtDebugSlider::KtDebugSlider(KtDebugMenuItem* parent, const char* label, int32_t, int32_t, int32_t, int32_t,
                             KtDebugMenuCallback callback, void* user_data, int32_t option0, int32_t option1)
    : KtDebugMenuItem(parent, label, callback, user_data, option0, option1, 0) {}

KtDebugColorSlider::KtDebugColorSlider(KtDebugMenuItem* parent, const char* label, uint32_t, int32_t, int32_t,
                                       KtDebugMenuCallback callback, void* user_data, int32_t option0, int32_t option1)
    : KtDebugMenuItem(parent, label, callback, user_data, option0, option1, 0) {}

void KtDebugColorSlider::GetColor(uint32_t* color) const {
  if (color != nullptr) *color = 0;
}

KtDebugMenuDirectory::KtDebugMenuDirectory(KtDebugMenuItem* parent, const char* label, const char*, const char*,
                                           KtDebugMenuCallback callback, void* user_data, int32_t option)
    : KtDebugMenuItem(parent, label, callback, user_data, option, 0, 0) {}

KtDebugMenuItem* KtDebugMenuDirectory::FindCheckedFile(KtDebugMenuItem* node, char* path, int32_t path_size) {
  if (node == nullptr) return nullptr;
  node->Refresh();
  char sub_path[512];
  KtDebugMenuItem* item = node->GetFirstChild();
  while (item != nullptr) {
    KtDebugMenuItem* next = item->GetNextSibling();
    const int32_t kind = item->GetKind();
    const char* label = item->GetLabel() != nullptr ? item->GetLabel() : "";
    if (kind == kKindDirectory) {
      sub_path[0] = '\0';
      KtDebugMenuItem* found = FindCheckedFile(item, sub_path, static_cast<int32_t>(sizeof(sub_path)));
      if (found != nullptr) {
        if (path != nullptr && path_size > 0)
          std::snprintf(path, static_cast<size_t>(path_size), "%s/%s", label, sub_path);
        return found;
      }
    } else if (kind == kKindFile) {
      if (item->TestUserBit(0) != 0) {
        if (path != nullptr && path_size > 0) std::snprintf(path, static_cast<size_t>(path_size), "%s/", label);
        return item;
      }
      if ((item->flags() & kKtDebugMenuItemStatic) == 0) delete item;
    }
    item = next;
  }
  return nullptr;
}

KtDebugMenuFile::KtDebugMenuFile(KtDebugMenuItem* parent, const char* label, KtDebugMenuCallback callback,
                                 void* user_data, int32_t option)
    : KtDebugMenuItem(parent, label, callback, user_data, option, 0, 0) {}

void LinkPendingDebugMenuItems() {
  KtDebugMenuItem* item = g_pending_head;
  g_pending_head = nullptr;
  while (item != nullptr) {
    KtDebugMenuItem* next = item->pending_next_;
    item->pending_next_ = nullptr;
    if (g_linked == 0) item->flags_ |= kKtDebugMenuItemStatic;
    KtDebugMenuItem* parent = item->parent_;
    if (parent != nullptr && !item->_place(parent, -1)) item->parent_ = nullptr;
    item = next;
  }
  g_linked = 1;
}

void UnlinkDebugMenuItems() { g_linked = 0; }

void LinkDebugMenuItem(KtDebugMenuItem* item) {
  if (item == nullptr) return;
  item->_leavePending();
  if (g_linked == 0) item->flags_ |= kKtDebugMenuItemStatic;
  KtDebugMenuItem* parent = item->parent_;
  if (parent != nullptr && !item->_place(parent, -1)) item->parent_ = nullptr;
}

void RegisterPendingDebugMenuItem(KtDebugMenuItem* item) {
  if (item == nullptr || g_linked != 0) return;
  KtDebugMenuItem** link = &g_pending_head;
  while (*link != nullptr) {
    if (*link == item) return;  // listed once, or the list would loop
    link = &(*link)->pending_next_;
  }
  item->pending_next_ = nullptr;
  *link = item;
}

int32_t IsDebugMenuLinked() { return g_linked; }

KtDebugMenuItem* GetPendingDebugMenuItems() { return g_pending_head; }

void SetDebugMenuRoot(KtDebugMenuRoot* root) { g_root = root; }

KtDebugMenuRoot* GetDebugMenuRoot() { return g_root; }

KtDebugMenuItem* GetDebugMenuTopItem() { return &g_top_item; }

void KtDebugMenuInstallModule() {
  KtModuleSetHooks("DebugMenu", &LinkPendingDebugMenuItems, &UnlinkDebugMenuItems, nullptr, nullptr);
}
