// The remote debug-menu tree: folders, widgets, the pending lists of objects
// made before the start, path lookup and widget packs.
#include "kernel/debug/debug_remote_menu.h"

#include <cstdio>
#include <cstring>

#include "kernel/debug/split_string.h"

namespace {

constexpr int32_t kMaxPathParts = 16;
constexpr int32_t kPathCopySize = 256;

struct RemoteMenuState {
  KtDebugRemoteMenuFolder* root = nullptr;
  bool started = false;
  bool shutting_down = false;
  KtDebugRemoteMenuFolder* pending_folders = nullptr;
  KtDebugRemoteMenuWidget* pending_widgets = nullptr;
  int32_t orphan_counter = 1000;  // numbers unnamed folders made with no parent before the start
};

RemoteMenuState& State() {
  static RemoteMenuState state;
  return state;
}

void CopyName(char* out, const char* text) {
  std::snprintf(out, kKtDebugRemoteNameSize, "%s", text != nullptr ? text : "");
}

KtDebugRemoteMenuFolder* FindChild(const KtDebugRemoteMenuFolder* folder, const char* name) {
  for (KtDebugRemoteMenuFolder* child = folder->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
    if (std::strncmp(child->GetName(), name, kKtDebugRemoteNameSize - 1) == 0) return child;
  }
  return nullptr;
}

// Walks `count` parts down from `folder`.
KtDebugRemoteMenuFolder* FindPath(KtDebugRemoteMenuFolder* folder, char** parts, int32_t count) {
  for (int32_t i = 0; i < count && folder != nullptr; ++i) folder = FindChild(folder, parts[i]);
  return folder;
}

}  // namespace

// ---- folders ----

KtDebugRemoteMenuFolder::KtDebugRemoteMenuFolder(const char* name, int32_t flags) { _Construct(nullptr, name, flags); }

KtDebugRemoteMenuFolder::KtDebugRemoteMenuFolder(KtDebugRemoteMenuFolder* parent, const char* name, int32_t flags) {
  _Construct(parent, name, flags);
}

KtDebugRemoteMenuFolder::KtDebugRemoteMenuFolder(RootTag) { root_ = this; }

void KtDebugRemoteMenuFolder::_Construct(KtDebugRemoteMenuFolder* parent, const char* name, int32_t flags) {
  RemoteMenuState& state = State();
  parent_ = parent;
  root_ = parent != nullptr ? parent->root_ : nullptr;
  flags_ = flags;
  char unique[kKtDebugRemoteNameSize];
  if ((flags & kKtDebugRemoteFolderUniqueName) != 0) {
    KtDebugRemoteMenuFolder* under = parent != nullptr ? parent : state.root;
    if (under != nullptr) {
      under->MakeUniqueName(unique, name);
    } else if (name == nullptr) {
      std::snprintf(unique, sizeof(unique), "<%d>", state.orphan_counter++);
    } else {
      std::snprintf(unique, sizeof(unique), "%s<0>", name);
    }
    name = unique;
  }
  CopyName(name_, name);
  CopyName(label_, name);
  if (state.started) {
    KtDebugRemoteMenuFolder* under = parent != nullptr ? parent : state.root;
    if (under != nullptr) under->InsertChild(this, -1);
    return;
  }
  pending_ = 1;
  KtDebugRemoteMenuFolder** tail = &state.pending_folders;
  while (*tail != nullptr) tail = &(*tail)->pending_next_;
  *tail = this;
}

KtDebugRemoteMenuFolder::~KtDebugRemoteMenuFolder() {
  RemoteMenuState& state = State();
  // A folder that goes before the start must not stay on the pending list.
  for (KtDebugRemoteMenuFolder** at = &state.pending_folders; *at != nullptr; at = &(*at)->pending_next_) {
    if (*at == this) {
      *at = pending_next_;
      break;
    }
  }
  if (state.shutting_down) return;
  Detach();
}

KtDebugRemoteMenuFolder* KtDebugRemoteMenuFolder::_ChildAt(int32_t position) const {
  // The position-th child (1-based), or the last one when there are fewer.
  KtDebugRemoteMenuFolder* child = first_child_;
  if (child == nullptr) return nullptr;
  for (int32_t i = 1; (position < 0 || i < position) && child->next_sibling_ != nullptr; ++i) {
    child = child->next_sibling_;
  }
  return child;
}

void KtDebugRemoteMenuFolder::_Unlink(KtDebugRemoteMenuFolder* child) {
  if (child->previous_sibling_ != nullptr) child->previous_sibling_->next_sibling_ = child->next_sibling_;
  if (child->next_sibling_ != nullptr) child->next_sibling_->previous_sibling_ = child->previous_sibling_;
  if (first_child_ == child) first_child_ = child->next_sibling_;
  child->next_sibling_ = child->previous_sibling_ = nullptr;
  child->parent_ = nullptr;
}

void KtDebugRemoteMenuFolder::_LinkAfter(KtDebugRemoteMenuFolder* folder, KtDebugRemoteMenuFolder* previous) {
  folder->previous_sibling_ = previous;
  folder->next_sibling_ = previous != nullptr ? previous->next_sibling_ : first_child_;
  if (folder->next_sibling_ != nullptr) folder->next_sibling_->previous_sibling_ = folder;
  if (previous != nullptr) {
    previous->next_sibling_ = folder;
  } else {
    first_child_ = folder;
  }
  folder->parent_ = this;
  folder->root_ = root_;
}

void KtDebugRemoteMenuFolder::InsertChild(KtDebugRemoteMenuFolder* folder, int32_t position) {
  if (folder == nullptr || folder == this) return;
  if (folder->parent_ != nullptr) folder->parent_->_Unlink(folder);
  _LinkAfter(folder, position == 0 ? nullptr : _ChildAt(position));
}

void KtDebugRemoteMenuFolder::InsertChildAfter(KtDebugRemoteMenuFolder* folder, KtDebugRemoteMenuFolder* sibling) {
  if (folder == nullptr || folder == this) return;
  if (folder->parent_ != nullptr) folder->parent_->_Unlink(folder);
  KtDebugRemoteMenuFolder* previous = first_child_;
  while (previous != nullptr && previous != sibling) previous = previous->next_sibling_;
  _LinkAfter(folder, previous != nullptr ? previous : _ChildAt(-1));
}

void KtDebugRemoteMenuFolder::MoveChild(int32_t position) {
  if (parent_ == nullptr) return;
  KtDebugRemoteMenuFolder* parent = parent_;
  parent->InsertChild(this, position);
  parent->children_changed_ = 1;
}

void KtDebugRemoteMenuFolder::MoveChildAfter(KtDebugRemoteMenuFolder* sibling) {
  if (parent_ == nullptr || sibling == this) return;
  KtDebugRemoteMenuFolder* parent = parent_;
  parent->InsertChildAfter(this, sibling);
  parent->children_changed_ = 1;
}

void KtDebugRemoteMenuFolder::RemoveChild(KtDebugRemoteMenuFolder* child) {
  if (child != nullptr && child->parent_ == this) _Unlink(child);
}

void KtDebugRemoteMenuFolder::_UnlinkWidget(KtDebugRemoteMenuWidget* widget) {
  if (widget->previous_ != nullptr) widget->previous_->next_ = widget->next_;
  if (widget->next_ != nullptr) widget->next_->previous_ = widget->previous_;
  if (first_widget_ == widget) first_widget_ = widget->next_;
  widget->next_ = widget->previous_ = nullptr;
  widget->folder_ = nullptr;
}

void KtDebugRemoteMenuFolder::_LinkWidgetAfter(KtDebugRemoteMenuWidget* widget, KtDebugRemoteMenuWidget* previous) {
  widget->previous_ = previous;
  widget->next_ = previous != nullptr ? previous->next_ : first_widget_;
  if (widget->next_ != nullptr) widget->next_->previous_ = widget;
  if (previous != nullptr) {
    previous->next_ = widget;
  } else {
    first_widget_ = widget;
  }
  widget->folder_ = this;
  widget->root_ = root_;
}

void KtDebugRemoteMenuFolder::InsertWidget(KtDebugRemoteMenuWidget* widget, int32_t position) {
  if (widget == nullptr) return;
  widget->Detach();
  KtDebugRemoteMenuWidget* previous = nullptr;
  if (position != 0 && first_widget_ != nullptr) {
    previous = first_widget_;
    for (int32_t i = 1; (position < 0 || i < position) && previous->next_ != nullptr; ++i) previous = previous->next_;
  }
  _LinkWidgetAfter(widget, previous);
}

void KtDebugRemoteMenuFolder::AddWidget(KtDebugRemoteMenuWidget* widget) { InsertWidget(widget, -1); }

void KtDebugRemoteMenuFolder::InsertWidgetAfter(KtDebugRemoteMenuWidget* widget, KtDebugRemoteMenuWidget* after) {
  if (widget == nullptr || widget == after) return;
  widget->Detach();
  KtDebugRemoteMenuWidget* previous = first_widget_;
  while (previous != nullptr && previous != after) previous = previous->next_;
  if (previous == nullptr) {
    InsertWidget(widget, -1);
    return;
  }
  _LinkWidgetAfter(widget, previous);
}

void KtDebugRemoteMenuFolder::RemoveWidget(KtDebugRemoteMenuWidget* widget) {
  if (widget != nullptr && widget->folder_ == this) _UnlinkWidget(widget);
}

void KtDebugRemoteMenuFolder::Attach(KtDebugRemoteMenuFolder* folder) {
  KtDebugRemoteMenuFolder* into = parent_ != nullptr ? parent_ : (folder != nullptr ? folder : State().root);
  if (into != nullptr) into->InsertChild(this, -1);
}

void KtDebugRemoteMenuFolder::Detach() {
  for (KtDebugRemoteMenuFolder* child = first_child_; child != nullptr;) {
    KtDebugRemoteMenuFolder* next = child->next_sibling_;
    child->Detach();
    child = next;
  }
  for (KtDebugRemoteMenuWidget* widget = first_widget_; widget != nullptr;) {
    KtDebugRemoteMenuWidget* next = widget->next_;
    _UnlinkWidget(widget);
    widget = next;
  }
  if (parent_ != nullptr) parent_->_Unlink(this);
}

void KtDebugRemoteMenuFolder::DeleteContents() {
  for (KtDebugRemoteMenuFolder* child = first_child_; child != nullptr;) {
    KtDebugRemoteMenuFolder* next = child->next_sibling_;
    child->DeleteContents();
    // Unlinked first: a destructor running after the shutdown flag leaves links alone.
    _Unlink(child);
    if (child->pending_ == 0) delete child;
    child = next;
  }
  for (KtDebugRemoteMenuWidget* widget = first_widget_; widget != nullptr;) {
    KtDebugRemoteMenuWidget* next = widget->next_;
    _UnlinkWidget(widget);
    if (widget->pending_ == 0) delete widget;
    widget = next;
  }
}

int32_t KtDebugRemoteMenuFolder::GetPath(char* buffer, int32_t size, char separator) const {
  if (buffer == nullptr || size <= 0) return 0;
  const KtDebugRemoteMenuFolder* chain[64];
  int32_t depth = 0;
  for (const KtDebugRemoteMenuFolder* at = this; at != nullptr && depth < 64; at = at->parent_) {
    if (at->root_ == at) break;  // the root's empty name adds nothing
    chain[depth++] = at;
  }
  int32_t length = 0;
  auto put = [&](char c) {
    if (length < size - 1) buffer[length++] = c;
  };
  for (int32_t i = depth - 1; i >= 0; --i) {
    for (const char* c = chain[i]->name_; *c != '\0'; ++c) put(*c);
    if (i > 0) put(separator);
  }
  buffer[length] = '\0';
  return length;
}

void KtDebugRemoteMenuFolder::MakeUniqueName(char* out, const char* name) {
  if (name == nullptr) {
    std::snprintf(out, kKtDebugRemoteNameSize, "<%d>", anonymous_counter_++);
    return;
  }
  for (int32_t i = 0; i < 100; ++i) {
    char candidate[64];
    std::snprintf(candidate, sizeof(candidate), "%s<%d>", name, i);
    char lookup[64];
    std::memcpy(lookup, candidate, sizeof(lookup));
    char* parts[kMaxPathParts];
    const int32_t count = SplitString(parts, kMaxPathParts, lookup, '/');
    if (FindPath(this, parts, count) == nullptr) {
      CopyName(out, candidate);
      return;
    }
  }
  CopyName(out, name);
}

void KtDebugRemoteMenuFolder::SetName(const char* text) {
  CopyName(name_, text);
  CopyName(label_, text);
}

void KtDebugRemoteMenuFolder::SetLabel(const char* text) {
  CopyName(label_, text);
  label_changed_ = 1;
}

void KtDebugRemoteMenuFolder::SetShown(bool shown) {
  if (shown) {
    flags_ &= ~kKtDebugRemoteFolderHidden;
  } else {
    flags_ |= kKtDebugRemoteFolderHidden;
  }
}

void KtDebugRemoteMenuFolder::_ClearRootLinks() {
  root_ = nullptr;
  for (KtDebugRemoteMenuWidget* widget = first_widget_; widget != nullptr; widget = widget->next_) {
    widget->root_ = nullptr;
  }
  for (KtDebugRemoteMenuFolder* child = first_child_; child != nullptr; child = child->next_sibling_) {
    child->_ClearRootLinks();
  }
}

KtDebugRemoteMenuRoot::KtDebugRemoteMenuRoot() : KtDebugRemoteMenuFolder(RootTag{}) {}

KtDebugRemoteMenuRoot::~KtDebugRemoteMenuRoot() { DeleteContents(); }

// ---- widgets ----

KtDebugRemoteMenuWidget::KtDebugRemoteMenuWidget() {
  if (!State().started) _Register();
}

KtDebugRemoteMenuWidget::KtDebugRemoteMenuWidget(KtDebugRemoteMenuFolder* folder, const char* /*name*/,
                                                 const char* /*label*/, int32_t /*type*/, int32_t value_kind)
    : folder_(folder), root_(folder != nullptr ? folder->root_ : nullptr), value_kind_(value_kind) {
  if (!State().started) {
    _Register();
    return;
  }
  folder_ = nullptr;
  if (folder != nullptr) folder->AddWidget(this);
}

void KtDebugRemoteMenuWidget::_Register() {
  pending_ = 1;
  KtDebugRemoteMenuWidget** tail = &State().pending_widgets;
  while (*tail != nullptr) tail = &(*tail)->pending_next_;
  *tail = this;
}

KtDebugRemoteMenuWidget::~KtDebugRemoteMenuWidget() {
  for (KtDebugRemoteMenuWidget** at = &State().pending_widgets; *at != nullptr; at = &(*at)->pending_next_) {
    if (*at == this) {
      *at = pending_next_;
      break;
    }
  }
  Detach();
}

void KtDebugRemoteMenuWidget::Attach(KtDebugRemoteMenuFolder* folder) {
  KtDebugRemoteMenuFolder* into = folder_ != nullptr ? folder_ : folder;
  if (into != nullptr) into->AddWidget(this);
}

void KtDebugRemoteMenuWidget::Detach() {
  if (folder_ != nullptr) {
    folder_->_UnlinkWidget(this);
  } else {
    next_ = previous_ = nullptr;
  }
}

_ktDebugRemoteMenuVector::_ktDebugRemoteMenuVector(KtDebugRemoteMenuFolder* folder, const char* name,
                                                   int32_t components, int32_t mask)
    : KtDebugRemoteMenuWidget(folder, name, nullptr, 6, components + 1), component_count_(components) {
  if ((mask & 0xF) == 0) mask = 7;
  mask_ = mask;
  for (int32_t i = 0; i < 4; ++i) {
    if ((mask & (1 << i)) != 0 && i < components) active_[active_count_++] = i;
  }
}

void _ktDebugRemoteMenuVector::GetOnes(float* out) const {
  for (int32_t i = 0; i < component_count_; ++i) out[i] = 1.0f;
}

void _ktDebugRemoteMenuVector::GetZeros(float* out) const {
  for (int32_t i = 0; i < component_count_; ++i) out[i] = 0.0f;
}

void KtDebugRemoteMenuGraphItemGraph::SetSeries(const void* points, int32_t n, int32_t first_value,
                                                int32_t second_value) {
  if (data != nullptr && points != nullptr && n > 0) std::memcpy(data, points, size_t(n) * 8);
  count = n;
  first = first_value;
  second = second_value;
  changed = 1;
}

void KtDebugRemoteMenuGraphItemLabelX::SetLabels(const void* values, int32_t n) {
  if (data != nullptr && values != nullptr && n > 0) std::memcpy(data, values, size_t(n) * 4);
  count = n;
  changed = 1;
}

// ---- widget packs ----

KtDebugRemoteMenuWidgetPack::KtDebugRemoteMenuWidgetPack(KtDebugRemoteMenuFolder* folder, const char* name,
                                                         int32_t slot_count, int32_t flags) {
  _Construct(folder, name, slot_count, flags);
}

KtDebugRemoteMenuWidgetPack::~KtDebugRemoteMenuWidgetPack() { _Destroy(); }

void KtDebugRemoteMenuWidgetPack::_Construct(KtDebugRemoteMenuFolder* folder, const char* name, int32_t slot_count,
                                             int32_t flags) {
  if ((flags & kUseFolder) != 0) {
    folder_ = folder;
  } else {
    const int32_t folder_flags = (flags & kUniqueName) != 0 ? 3 : 0;
    owned_folder_ = new KtDebugRemoteMenuFolder(folder, name, folder_flags);
    folder_ = owned_folder_;
  }
  if (slot_count > 0) {
    slots_ = new KtDebugRemoteMenuWidget*[size_t(slot_count)];
    if (slots_ != nullptr) {
      for (int32_t i = 0; i < slot_count; ++i) slots_[i] = nullptr;
      slot_count_ = slot_count;
    }
  }
}

void KtDebugRemoteMenuWidgetPack::_Destroy() {
  for (int32_t i = slot_count_ - 1; i >= 0; --i) {
    delete slots_[i];
    slots_[i] = nullptr;
  }
  delete[] slots_;
  slots_ = nullptr;
  slot_count_ = 0;
  delete owned_folder_;
  owned_folder_ = nullptr;
  folder_ = nullptr;
}

KtDebugRemoteMenuWidget* KtDebugRemoteMenuWidgetPack::TakeWidget(int32_t i) {
  KtDebugRemoteMenuWidget* widget = slots_[i];
  slots_[i] = nullptr;
  return widget;
}

void KtDebugRemoteMenuWidgetPack::Rebuild(KtDebugRemoteMenuFolder* folder, const char* name, int32_t slot_count,
                                          int32_t flags) {
  _Destroy();
  _Construct(folder, name, slot_count, flags);
}

// ---- the tree ----

void StartDebugRemoteMenu() {
  RemoteMenuState& state = State();
  if (state.started) return;
  state.started = true;
  KtDebugRemoteMenuFolder* root = new KtDebugRemoteMenuRoot();
  state.root = root;
  if (root == nullptr) return;
  for (KtDebugRemoteMenuFolder* folder = state.pending_folders; folder != nullptr;) {
    KtDebugRemoteMenuFolder* next = folder->pending_next_;
    folder->pending_next_ = nullptr;
    KtDebugRemoteMenuFolder* parent = folder->parent_ != nullptr ? folder->parent_ : root;
    parent->InsertChild(folder, -1);
    folder->root_ = root;
    folder = next;
  }
  state.pending_folders = nullptr;
  for (KtDebugRemoteMenuWidget* widget = state.pending_widgets; widget != nullptr;) {
    KtDebugRemoteMenuWidget* next = widget->pending_next_;
    widget->pending_next_ = nullptr;
    KtDebugRemoteMenuFolder* folder = widget->folder_ != nullptr ? widget->folder_ : root;
    widget->folder_ = nullptr;
    folder->AddWidget(widget);
    widget->root_ = root;
    widget = next;
  }
  state.pending_widgets = nullptr;
}

void StopDebugRemoteMenu() {
  RemoteMenuState& state = State();
  if (state.root != nullptr) {
    state.root->_ClearRootLinks();
    delete state.root;
  }
  state.root = nullptr;
  state.started = false;
  state.shutting_down = false;
}

KtDebugRemoteMenuFolder* GetDebugRemoteMenuRoot() { return State().root; }

bool IsDebugRemoteMenuStarted() { return State().started; }

void SetDebugRemoteMenuShutdown() { State().shutting_down = true; }
void ClearDebugRemoteMenuShutdown() { State().shutting_down = false; }

KtDebugRemoteMenuFolder* GetDebugRemoteMenuFolder(const char* path, char separator) {
  KtDebugRemoteMenuFolder* root = State().root;
  if (root == nullptr || path == nullptr || path[0] == '\0') return nullptr;
  char copy[kPathCopySize];
  std::snprintf(copy, sizeof(copy), "%s", path);
  char* parts[kMaxPathParts];
  const int32_t count = SplitString(parts, kMaxPathParts, copy, separator);
  if (count <= 0) return nullptr;
  return FindPath(root, parts, count);
}

void ApplyDebugRemoteMenuSettings(const char* text) {
  char line[kPathCopySize];
  for (const char* at = text; at != nullptr;) {
    at = ReadTextLine(line, sizeof(line), at);
    char* parts[2];
    if (SplitString(parts, 2, line, '=') == 2 && parts[1][0] != '\0') {
      (void)GetDebugRemoteMenuFolder(parts[0], '/');
    }
  }
}
