#pragma once
// The remote debug menu: a tree of named folders under one root, with widgets
// describing tunable values. The tree is kept consistent in memory only; no
// widget keeps a value and nothing shows or sends the tree.
#include <cstdint>

class KtDebugRemoteMenuFolder;
class KtDebugRemoteMenuWidget;

// (event, widget, user data): event 0 asks the owner to take the widget's value,
// event 1 to give its value back to the widget.
using KtDebugRemoteMenuCallBack = void (*)(int32_t event, KtDebugRemoteMenuWidget* widget, void* user_data);

enum : int32_t {
  kKtDebugRemoteFolderUniqueName = 0x1,
  kKtDebugRemoteFolderHidden = 0x10,
  kKtDebugRemoteNameSize = 128,
};

class KtDebugRemoteMenuFolder {
 public:
  // A top-level folder: goes under the root (the root becomes its parent).
  KtDebugRemoteMenuFolder(const char* name, int32_t flags);
  // A null parent makes a top-level folder as well.
  KtDebugRemoteMenuFolder(KtDebugRemoteMenuFolder* parent, const char* name, int32_t flags);
  virtual ~KtDebugRemoteMenuFolder();
  KtDebugRemoteMenuFolder(const KtDebugRemoteMenuFolder&) = delete;
  KtDebugRemoteMenuFolder& operator=(const KtDebugRemoteMenuFolder&) = delete;

  // Position 0 first, negative last, n after the n-th child (last when there are fewer).
  void InsertChild(KtDebugRemoteMenuFolder* folder, int32_t position);
  // After `sibling`; last when the sibling is not one of the children.
  void InsertChildAfter(KtDebugRemoteMenuFolder* folder, KtDebugRemoteMenuFolder* sibling);
  void InsertChildFirst(KtDebugRemoteMenuFolder* folder) { InsertChild(folder, 0); }
  void InsertChildLast(KtDebugRemoteMenuFolder* folder) { InsertChild(folder, -1); }
  // Moves this folder among its siblings and marks the parent changed.
  void MoveChild(int32_t position);
  void MoveChildAfter(KtDebugRemoteMenuFolder* sibling);
  void RemoveChild(KtDebugRemoteMenuFolder* child);

  void AddWidget(KtDebugRemoteMenuWidget* widget);
  void InsertWidget(KtDebugRemoteMenuWidget* widget, int32_t position);
  void InsertWidgetAfter(KtDebugRemoteMenuWidget* widget, KtDebugRemoteMenuWidget* after);
  void RemoveWidget(KtDebugRemoteMenuWidget* widget);

  // Links the folder into its own parent when it has one, else into `folder`
  // (the root when null); last in either case.
  void Attach(KtDebugRemoteMenuFolder* folder);
  // Orphans every folder below (recursively) and every widget of this folder,
  // then leaves the parent.
  void Detach();
  // Deletes every folder and widget below that was not created before the start.
  void DeleteContents();

  // Names from the top-level folder down, joined by `separator`, cut to size - 1; returns the length.
  int32_t GetPath(char* buffer, int32_t size, char separator) const;
  // Writes a name not yet used among this folder's children into `out` (kKtDebugRemoteNameSize).
  void MakeUniqueName(char* out, const char* name);

  void SetName(const char* text);
  void SetLabel(const char* text);
  void SetShown(bool shown);
  void MarkChanged() { children_changed_ = 1; }

  const char* GetName() const { return name_; }
  const char* GetLabel() const { return label_; }
  KtDebugRemoteMenuFolder* GetParent() const { return parent_; }
  KtDebugRemoteMenuFolder* GetRoot() const { return root_; }
  KtDebugRemoteMenuFolder* GetFirstChild() const { return first_child_; }
  KtDebugRemoteMenuFolder* GetNextSibling() const { return next_sibling_; }
  KtDebugRemoteMenuWidget* GetFirstWidget() const { return first_widget_; }
  int32_t GetFlags() const { return flags_; }
  int32_t IsLabelChanged() const { return label_changed_; }
  int32_t IsChildrenChanged() const { return children_changed_; }
  int32_t IsPending() const { return pending_; }
  int32_t IsImplicit() const { return implicit_; }

 protected:
  struct RootTag {};
  explicit KtDebugRemoteMenuFolder(RootTag);

 private:
  friend void StartDebugRemoteMenu();
  friend void StopDebugRemoteMenu();
  friend class KtDebugRemoteMenuWidget;
  void _Construct(KtDebugRemoteMenuFolder* parent, const char* name, int32_t flags);
  void _Unlink(KtDebugRemoteMenuFolder* child);
  void _UnlinkWidget(KtDebugRemoteMenuWidget* widget);
  void _LinkAfter(KtDebugRemoteMenuFolder* folder, KtDebugRemoteMenuFolder* previous);
  void _LinkWidgetAfter(KtDebugRemoteMenuWidget* widget, KtDebugRemoteMenuWidget* previous);
  KtDebugRemoteMenuFolder* _ChildAt(int32_t position) const;
  void _ClearRootLinks();

  KtDebugRemoteMenuFolder* parent_ = nullptr;
  KtDebugRemoteMenuFolder* root_ = nullptr;
  KtDebugRemoteMenuWidget* first_widget_ = nullptr;
  KtDebugRemoteMenuFolder* first_child_ = nullptr;
  KtDebugRemoteMenuFolder* next_sibling_ = nullptr;
  KtDebugRemoteMenuFolder* previous_sibling_ = nullptr;
  KtDebugRemoteMenuFolder* pending_next_ = nullptr;
  int32_t label_changed_ = 0;
  int32_t children_changed_ = 0;
  int32_t flags_ = 0;
  int32_t anonymous_counter_ = 1000;
  int32_t pending_ = 0;
  int32_t implicit_ = 0;
  char name_[kKtDebugRemoteNameSize] = {};
  char label_[kKtDebugRemoteNameSize] = {};
};

// The root: empty name, its own root; deleting it deletes the tree.
class KtDebugRemoteMenuRoot : public KtDebugRemoteMenuFolder {
 public:
  KtDebugRemoteMenuRoot();
  ~KtDebugRemoteMenuRoot() override;
};

class KtDebugRemoteMenuWidget {
 public:
  virtual ~KtDebugRemoteMenuWidget();
  KtDebugRemoteMenuWidget(const KtDebugRemoteMenuWidget&) = delete;
  KtDebugRemoteMenuWidget& operator=(const KtDebugRemoteMenuWidget&) = delete;

  // Into the widget's own folder when it has one, else into `folder`.
  void Attach(KtDebugRemoteMenuFolder* folder);
  void Detach();

  KtDebugRemoteMenuFolder* GetFolder() const { return folder_; }
  KtDebugRemoteMenuFolder* GetRoot() const { return root_; }
  KtDebugRemoteMenuWidget* GetNext() const { return next_; }
  int32_t GetValueKind() const { return value_kind_; }
  int32_t IsPending() const { return pending_; }

  // Values are not kept: readers give zero, setters do nothing.
  int32_t GetIntValue() const { return 0; }
  float GetFloatValue() const { return 0.0f; }
  int32_t GetSelectorIndex() const { return 0; }
  void GetColor(uint32_t* color) const {
    if (color != nullptr) *color = 0;
  }
  const char* GetString() const { return nullptr; }
  void SetIntValue(int32_t) {}
  void SetFloatValue(float) {}
  void SetSelectorIndex(int32_t) {}
  void SetColor(uint32_t) {}

 protected:
  // Registers the widget as pending while the tree is not started.
  KtDebugRemoteMenuWidget();
  KtDebugRemoteMenuWidget(KtDebugRemoteMenuFolder* folder, const char* name, const char* label, int32_t type,
                          int32_t value_kind);

 private:
  friend class KtDebugRemoteMenuFolder;
  friend void StartDebugRemoteMenu();
  friend void StopDebugRemoteMenu();
  void _Register();

  KtDebugRemoteMenuFolder* folder_ = nullptr;
  KtDebugRemoteMenuFolder* root_ = nullptr;
  KtDebugRemoteMenuWidget* next_ = nullptr;
  KtDebugRemoteMenuWidget* previous_ = nullptr;
  KtDebugRemoteMenuWidget* pending_next_ = nullptr;
  int32_t pending_ = 0;
  int32_t value_kind_ = 0;
};

// Widget families. Every public class accepts the arguments its callers pass
// after (folder, name); they are not kept.
#define KT_DEBUG_REMOTE_FAMILY(Base, type, kind)                                         \
  class Base : public KtDebugRemoteMenuWidget {                                          \
   public:                                                                               \
    Base() = default;                                                                    \
    Base(KtDebugRemoteMenuFolder* folder, const char* name, const char* label = nullptr) \
        : KtDebugRemoteMenuWidget(folder, name, label, type, kind) {}                    \
  };
#define KT_DEBUG_REMOTE_CLASS(Class, Base)                                                         \
  class Class : public Base {                                                                      \
   public:                                                                                         \
    template <class... Ignored>                                                                    \
    Class(KtDebugRemoteMenuFolder* folder, const char* name, Ignored&&...) : Base(folder, name) {} \
  };

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuSlider, 1, 2)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSlider, _ktDebugRemoteMenuSlider)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderCallBack, _ktDebugRemoteMenuSlider)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderValue, _ktDebugRemoteMenuSlider)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuSliderInt, 2, 1)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderInt, _ktDebugRemoteMenuSliderInt)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderIntCallBack, _ktDebugRemoteMenuSliderInt)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderIntValue, _ktDebugRemoteMenuSliderInt)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderInt16Value, _ktDebugRemoteMenuSliderInt)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderInt8Value, _ktDebugRemoteMenuSliderInt)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuSliderLog, 3, 2)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderLog, _ktDebugRemoteMenuSliderLog)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderLogCallBack, _ktDebugRemoteMenuSliderLog)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSliderLogValue, _ktDebugRemoteMenuSliderLog)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuDirectFloat, 4, 2)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuDirectFloat, _ktDebugRemoteMenuDirectFloat)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuDirectFloatCallBack, _ktDebugRemoteMenuDirectFloat)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuDirectFloatValue, _ktDebugRemoteMenuDirectFloat)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuDirectInt, 5, 2)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuDirectInt, _ktDebugRemoteMenuDirectInt)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuDirectIntCallBack, _ktDebugRemoteMenuDirectInt)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuDirectIntValue, _ktDebugRemoteMenuDirectInt)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuSelector, 7, 1)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSelector, _ktDebugRemoteMenuSelector)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSelectorCallBack, _ktDebugRemoteMenuSelector)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuSelectorValue, _ktDebugRemoteMenuSelector)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuCheckBox, 8, 6)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuCheckBox, _ktDebugRemoteMenuCheckBox)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuCheckBoxCallBack, _ktDebugRemoteMenuCheckBox)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuCheckBoxValue, _ktDebugRemoteMenuCheckBox)

KT_DEBUG_REMOTE_FAMILY(KtDebugRemoteMenuLabel, 9, 0)
KT_DEBUG_REMOTE_FAMILY(KtDebugRemoteMenuString, 10, 0)
KT_DEBUG_REMOTE_FAMILY(KtDebugRemoteMenuIndex, 11, 0)
KT_DEBUG_REMOTE_FAMILY(KtDebugRemoteMenuHtmlDocument, 12, 0)
KT_DEBUG_REMOTE_FAMILY(KtDebugRemoteMenuSeparator, 13, 0)
KT_DEBUG_REMOTE_FAMILY(KtDebugRemoteMenuGraphXY, 14, 0)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuButton, 15, 0)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuCreateWindow, _ktDebugRemoteMenuButton)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuSelectFile, 18, 0)
KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuTextForFile, 19, 0)
KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuTextForPath, 20, 0)
KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuTextLine, 21, 0)

KT_DEBUG_REMOTE_FAMILY(_ktDebugRemoteMenuListBuilder, 22, 1)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuListBuilder, _ktDebugRemoteMenuListBuilder)
KT_DEBUG_REMOTE_CLASS(KtDebugRemoteMenuListBuilderCallBack, _ktDebugRemoteMenuListBuilder)

KT_DEBUG_REMOTE_FAMILY(KtDebugRemoteMenuColorGraph, 23, 0)
KT_DEBUG_REMOTE_FAMILY(KtDebugRemoteMenuColorRamp, 24, 0)

#undef KT_DEBUG_REMOTE_CLASS
#undef KT_DEBUG_REMOTE_FAMILY

// Vectors of 2 to 4 components; value kind is components + 1.
class _ktDebugRemoteMenuVector : public KtDebugRemoteMenuWidget {
 public:
  _ktDebugRemoteMenuVector() = default;
  // A mask without any of its low 4 bits set selects components 0-2.
  _ktDebugRemoteMenuVector(KtDebugRemoteMenuFolder* folder, const char* name, int32_t components, int32_t mask);

  int32_t GetComponentCount() const { return component_count_; }
  int32_t GetActiveCount() const { return active_count_; }
  int32_t GetActiveComponent(int32_t i) const { return active_[i]; }
  int32_t GetMask() const { return mask_; }
  // Copy one float per component into `out`: all 1.0 and all 0.0.
  void GetOnes(float* out) const;
  void GetZeros(float* out) const;

 private:
  int32_t component_count_ = 0;
  int32_t active_[4] = {};
  int32_t active_count_ = 0;
  int32_t mask_ = 0;
};

template <int32_t kComponents>
class KtDebugRemoteMenuVectorN : public _ktDebugRemoteMenuVector {
 public:
  KtDebugRemoteMenuVectorN(KtDebugRemoteMenuFolder* folder, const char* name, int32_t mask = 0)
      : _ktDebugRemoteMenuVector(folder, name, kComponents, mask) {}
  KtDebugRemoteMenuVectorN(KtDebugRemoteMenuFolder* folder, const char* name, KtDebugRemoteMenuCallBack, void*,
                           int32_t mask)
      : _ktDebugRemoteMenuVector(folder, name, kComponents, mask) {}
  KtDebugRemoteMenuVectorN(KtDebugRemoteMenuFolder* folder, const char* name, float*, int32_t mask)
      : _ktDebugRemoteMenuVector(folder, name, kComponents, mask) {}
};
class KtDebugRemoteMenuVector2 : public KtDebugRemoteMenuVectorN<2> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};
class KtDebugRemoteMenuVector2CallBack : public KtDebugRemoteMenuVectorN<2> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};
class KtDebugRemoteMenuVector2Value : public KtDebugRemoteMenuVectorN<2> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};
class KtDebugRemoteMenuVector3 : public KtDebugRemoteMenuVectorN<3> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};
class KtDebugRemoteMenuVector3CallBack : public KtDebugRemoteMenuVectorN<3> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};
class KtDebugRemoteMenuVector3Value : public KtDebugRemoteMenuVectorN<3> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};
class KtDebugRemoteMenuVector4 : public KtDebugRemoteMenuVectorN<4> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};
class KtDebugRemoteMenuVector4CallBack : public KtDebugRemoteMenuVectorN<4> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};
class KtDebugRemoteMenuVector4Value : public KtDebugRemoteMenuVectorN<4> {
  using KtDebugRemoteMenuVectorN::KtDebugRemoteMenuVectorN;
};

// Colours: the alpha switch (last argument) picks the value kind.
template <int32_t kType, int32_t kKindWithAlpha>
class _ktDebugRemoteMenuColorBase : public KtDebugRemoteMenuWidget {
 public:
  _ktDebugRemoteMenuColorBase() = default;
  _ktDebugRemoteMenuColorBase(KtDebugRemoteMenuFolder* folder, const char* name, int32_t alpha = 0)
      : KtDebugRemoteMenuWidget(folder, name, nullptr, kType, alpha != 0 ? kKindWithAlpha : kKindWithAlpha - 1) {}
  _ktDebugRemoteMenuColorBase(KtDebugRemoteMenuFolder* folder, const char* name, KtDebugRemoteMenuCallBack, void*,
                              int32_t alpha)
      : _ktDebugRemoteMenuColorBase(folder, name, alpha) {}
  _ktDebugRemoteMenuColorBase(KtDebugRemoteMenuFolder* folder, const char* name, void*, int32_t alpha)
      : _ktDebugRemoteMenuColorBase(folder, name, alpha) {}
};
class _ktDebugRemoteMenuIColor : public _ktDebugRemoteMenuColorBase<16, 10> {
  using _ktDebugRemoteMenuColorBase::_ktDebugRemoteMenuColorBase;
};
class KtDebugRemoteMenuIColor : public _ktDebugRemoteMenuIColor {
  using _ktDebugRemoteMenuIColor::_ktDebugRemoteMenuIColor;
};
class KtDebugRemoteMenuIColorCallBack : public _ktDebugRemoteMenuIColor {
  using _ktDebugRemoteMenuIColor::_ktDebugRemoteMenuIColor;
};
class KtDebugRemoteMenuIColorValue : public _ktDebugRemoteMenuIColor {
  using _ktDebugRemoteMenuIColor::_ktDebugRemoteMenuIColor;
};
class _ktDebugRemoteMenuColor : public _ktDebugRemoteMenuColorBase<17, 8> {
  using _ktDebugRemoteMenuColorBase::_ktDebugRemoteMenuColorBase;
};
class KtDebugRemoteMenuColor : public _ktDebugRemoteMenuColor {
  using _ktDebugRemoteMenuColor::_ktDebugRemoteMenuColor;
};
class KtDebugRemoteMenuColorCallBack : public _ktDebugRemoteMenuColor {
  using _ktDebugRemoteMenuColor::_ktDebugRemoteMenuColor;
};
class KtDebugRemoteMenuColorValue : public _ktDebugRemoteMenuColor {
  using _ktDebugRemoteMenuColor::_ktDebugRemoteMenuColor;
};

// Data items of a graph (not widgets); their owner gives them storage.
class KtDebugRemoteMenuGraphItem {
 public:
  int32_t changed = 0;
  void* data = nullptr;
  int32_t count = 0;
};
class KtDebugRemoteMenuGraphItemGraph : public KtDebugRemoteMenuGraphItem {
 public:
  // Copies count 8-byte points into the storage.
  void SetSeries(const void* points, int32_t count, int32_t first, int32_t second);
  int32_t first = 0;
  int32_t second = 0;
};
class KtDebugRemoteMenuGraphItemLabelX : public KtDebugRemoteMenuGraphItem {
 public:
  void SetLabels(const void* values, int32_t count);  // count 4-byte values
};
class KtDebugRemoteMenuGraphItemLabelY : public KtDebugRemoteMenuGraphItemLabelX {};

// A per-object menu: its own folder (or the caller's) and slots of widgets it owns.
class KtDebugRemoteMenuWidgetPack {
 public:
  enum : int32_t { kUniqueName = 0x1, kUseFolder = 0x2 };
  KtDebugRemoteMenuWidgetPack() = default;
  KtDebugRemoteMenuWidgetPack(KtDebugRemoteMenuFolder* folder, const char* name, int32_t slot_count, int32_t flags);
  KtDebugRemoteMenuWidgetPack(KtDebugRemoteMenuFolder* folder, int32_t slot_count, int32_t flags)
      : KtDebugRemoteMenuWidgetPack(folder, nullptr, slot_count, flags) {}
  virtual ~KtDebugRemoteMenuWidgetPack();
  KtDebugRemoteMenuWidgetPack(const KtDebugRemoteMenuWidgetPack&) = delete;
  KtDebugRemoteMenuWidgetPack& operator=(const KtDebugRemoteMenuWidgetPack&) = delete;

  KtDebugRemoteMenuFolder* GetFolder() const { return folder_; }
  KtDebugRemoteMenuFolder* GetOwnedFolder() const { return owned_folder_; }
  int32_t GetSlotCount() const { return slot_count_; }
  void SetWidget(int32_t i, KtDebugRemoteMenuWidget* widget) { slots_[i] = widget; }
  KtDebugRemoteMenuWidget* GetWidget(int32_t i) const { return slots_[i]; }
  KtDebugRemoteMenuWidget* TakeWidget(int32_t i);
  void Rebuild(KtDebugRemoteMenuFolder* folder, const char* name, int32_t slot_count, int32_t flags);

 private:
  void _Construct(KtDebugRemoteMenuFolder* folder, const char* name, int32_t slot_count, int32_t flags);
  void _Destroy();

  KtDebugRemoteMenuFolder* owned_folder_ = nullptr;
  KtDebugRemoteMenuFolder* folder_ = nullptr;
  KtDebugRemoteMenuWidget** slots_ = nullptr;
  int32_t slot_count_ = 0;
};

class KtDebugRemoteMenuControl {
 public:
  KtDebugRemoteMenuControl() = default;
  ~KtDebugRemoteMenuControl() = default;
};

// Links the folders and widgets made so far under a new root. Later calls do nothing.
void StartDebugRemoteMenu();
// Clears every root link, deletes the root with what it holds and forgets the
// tree; a later start makes a new one.
void StopDebugRemoteMenu();
KtDebugRemoteMenuFolder* GetDebugRemoteMenuRoot();
bool IsDebugRemoteMenuStarted();
// The folder at `path` (parts split at `separator`, at most 16); null when a part is missing.
KtDebugRemoteMenuFolder* GetDebugRemoteMenuFolder(const char* path, char separator);
// Folder destructors leave the links alone from now on.
void SetDebugRemoteMenuShutdown();
// They unlink themselves again (a game torn down, or started again, in the same process).
void ClearDebugRemoteMenuShutdown();
// Looks each "path=value" line's path up; the result is not used.
void ApplyDebugRemoteMenuSettings(const char* text);
