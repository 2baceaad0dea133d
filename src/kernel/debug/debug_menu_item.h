#pragma once
// The on-screen debug menu: a tree of items built at server creation. Items keep
// only their tree links; labels, callbacks and values are accepted and dropped,
// and every query of the item interface answers zero. Items made before the
// "DebugMenu" module starts wait on a pending list and are linked, in creation
// order, when it starts.
#include <cstdint>

class KtDebugMenuItem;
class KtPad;
class KtMouse;

// (item, user data); returns 1.
using KtDebugMenuCallback = int32_t (*)(KtDebugMenuItem* item, void* user_data);

constexpr int32_t kKtDebugMenuItemStatic = 0x400;
constexpr int32_t kKtDebugMenuUserBitShift = 20;  // user bit n is 0x100000 << n
constexpr int32_t kKtDebugMenuUserBitCount = 12;

class KtDebugMenuItem {
 public:
  KtDebugMenuItem();
  // A check item passes its initial state as option1.
  KtDebugMenuItem(KtDebugMenuItem* parent, const char* label, KtDebugMenuCallback callback, void* user_data,
                  int32_t option0, int32_t option1, int32_t option2);
  // Leaves the children in place without a parent and unlinks the item.
  virtual ~KtDebugMenuItem();
  KtDebugMenuItem(const KtDebugMenuItem&) = delete;
  KtDebugMenuItem& operator=(const KtDebugMenuItem&) = delete;

  // Drawing and operating the menu is not built: these answer zero or do nothing.
  virtual int32_t* GetWidth(int32_t* result);
  virtual int32_t* GetHeight(int32_t* result);
  virtual int32_t* GetValueWidth(int32_t* result);
  virtual void OnLeft() {}
  virtual void OnRight() {}
  virtual void OnDecide() {}
  virtual void OnCancel() {}
  virtual int32_t Draw(int32_t y) { return y; }
  virtual void Update() {}
  virtual void Refresh() {}
  virtual void SavePreference() {}
  virtual void LoadPreference() {}
  virtual int32_t GetKind() { return 0; }
  virtual float GetFloatValue() { return 0.0f; }
  virtual float GetFloatStep() { return 0.0f; }
  virtual int32_t IsSelectable() { return 1; }
  virtual int32_t IsVisible() { return 1; }
  virtual int32_t GetIntValue() { return 0; }
  virtual int32_t GetIntMinimum() { return 0; }
  virtual int32_t GetIntMaximum() { return 0; }
  virtual int32_t GetIntStep() { return 0; }
  virtual void OnEnter() {}

  // Tree operations. Each first unlinks the item from its current parent. A null
  // item, or a parent inside the item's own subtree, changes nothing.
  static void AppendChild(KtDebugMenuItem* parent, KtDebugMenuItem* item);
  static void PrependChild(KtDebugMenuItem* parent, KtDebugMenuItem* item);
  // Position 0 first, negative last, n after the n-th child (last when there are fewer).
  static void InsertChild(KtDebugMenuItem* parent, KtDebugMenuItem* item, int32_t position);
  // After `sibling`, or last when it is not a child of `parent`.
  static void InsertChildAfter(KtDebugMenuItem* parent, KtDebugMenuItem* item, KtDebugMenuItem* sibling);
  // Deletes every descendant that is not static; static ones stay linked.
  void DeleteChildren();
  // Takes the item out of its parent's children (the item keeps its own children).
  void Unlink();

  void SetUserBit(int32_t n, int32_t on);
  int32_t TestUserBit(int32_t n) const;
  void SetFlags(int32_t mask, int32_t on);
  int32_t TestFlags(int32_t mask) const { return (flags_ & mask) != 0 ? 1 : 0; }

  // The item interface of the menu: inert.
  int32_t IsChecked() const { return 0; }
  void SetChecked(int32_t) {}
  KtDebugMenuItem* GetFirstChild() const { return nullptr; }
  KtDebugMenuItem* GetNextSibling() const { return nullptr; }
  const char* GetLabel() const { return nullptr; }
  int32_t GetChildCount() const { return 0; }
  int32_t GetCursor() const { return -1; }
  int32_t GetCheckedIndex() const { return -1; }
  int32_t GetSelectedIndex() const { return -1; }
  int32_t IsEnabled() const { return 1; }
  int32_t IsOpenable() const { return 1; }
  float GetScale() const { return 1.0f; }

  // The real links, for the engine's own bookkeeping.
  KtDebugMenuItem* first_child() const { return first_child_; }
  KtDebugMenuItem* next_sibling() const { return next_sibling_; }
  KtDebugMenuItem* prev_sibling() const { return prev_sibling_; }
  KtDebugMenuItem* parent() const { return parent_; }
  KtDebugMenuItem* pending_next() const { return pending_next_; }
  int32_t flags() const { return flags_; }

 private:
  friend void LinkPendingDebugMenuItems();
  friend void LinkDebugMenuItem(KtDebugMenuItem* item);
  friend void RegisterPendingDebugMenuItem(KtDebugMenuItem* item);
  void _construct(KtDebugMenuItem* parent);
  bool _isInSubtreeOf(const KtDebugMenuItem* ancestor) const;
  void _leavePending();
  // Unlinks the item, then links it after `previous` (first when null) under `parent`.
  void _linkAfter(KtDebugMenuItem* parent, KtDebugMenuItem* previous);
  // Under `parent` at a position as InsertChild takes it; false (nothing done) for a loop.
  bool _place(KtDebugMenuItem* parent, int32_t position);

  KtDebugMenuItem* first_child_ = nullptr;
  KtDebugMenuItem* next_sibling_ = nullptr;
  KtDebugMenuItem* prev_sibling_ = nullptr;
  KtDebugMenuItem* parent_ = nullptr;
  void* reserved_ = nullptr;
  int32_t flags_ = 0;
  KtDebugMenuItem* pending_next_ = nullptr;
};

class KtDebugMenuRoot : public KtDebugMenuItem {
 public:
  KtDebugMenuRoot() = default;
  KtDebugMenuRoot(int32_t, int32_t) {}
  ~KtDebugMenuRoot() override = default;


  // Unlinks `item` when it is a direct child of the root.
  void RemoveChild(KtDebugMenuItem* item);

  // Inert: preferences, drawing, scale, input devices, frame hooks.
  void Save(int32_t) {}
  void Load(int32_t) {}
  void Clear(int32_t) {}
  void SetDrawMode(int32_t) {}
  void SetScale(float) {}
  void SetPad(KtPad*) {}
  void SetMouse(KtMouse*) {}
  void BeginFrame() {}
  void EndFrame() {}
};

class KtDebugMenuSeparator : public KtDebugMenuItem {
 public:
  KtDebugMenuSeparator() = default;
  explicit KtDebugMenuSeparator(KtDebugMenuItem* parent);
  ~KtDebugMenuSeparator() override = default;

  int32_t* GetWidth(int32_t* result) override;
  int32_t* GetHeight(int32_t* result) override;
};

class KtDebugSlider : public KtDebugMenuItem {
 public:
  KtDebugSlider() = default;
  KtDebugSlider(KtDebugMenuItem* parent, const char* label, float minimum, float value, float maximum, float step,
                int32_t decimal_places, KtDebugMenuCallback callback, void* user_data, int32_t option0,
                int32_t option1);
  KtDebugSlider(KtDebugMenuItem* parent, const char* label, int32_t minimum, int32_t value, int32_t maximum,
                int32_t step, KtDebugMenuCallback callback, void* user_data, int32_t option0, int32_t option1);
  ~KtDebugSlider() override = default;


  float GetFloat() const { return 0.0f; }
  int32_t GetInt() const { return 0; }
  void SetFloat(float) {}
  void SetInt(int32_t) {}
};

class KtDebugColorSlider : public KtDebugMenuItem {
 public:
  KtDebugColorSlider() = default;
  KtDebugColorSlider(KtDebugMenuItem* parent, const char* label, uint32_t color, int32_t value0, int32_t value1,
                     KtDebugMenuCallback callback, void* user_data, int32_t option0, int32_t option1);
  ~KtDebugColorSlider() override = default;


  // Writes 0.
  void GetColor(uint32_t* color) const;
  void SetColor(uint32_t) {}
};

class KtDebugMenuDirectory : public KtDebugMenuItem {
 public:
  KtDebugMenuDirectory() = default;
  KtDebugMenuDirectory(KtDebugMenuItem* parent, const char* label, const char* root_path, const char* filter,
                       KtDebugMenuCallback callback, void* user_data, int32_t option);
  ~KtDebugMenuDirectory() override = default;


  const char* GetRootPath() const { return nullptr; }
  const char* GetFilter() const { return nullptr; }
  int32_t IsOpen() const { return 0; }
  int32_t IsReady() const { return 1; }

  // The checked file below `node` with its path (written into `path`, `path_size`
  // bytes), or null. The menu's child accessors answer null, so this finds
  // nothing: it refreshes the node and returns null.
  static KtDebugMenuItem* FindCheckedFile(KtDebugMenuItem* node, char* path, int32_t path_size);
};

class KtDebugMenuFile : public KtDebugMenuItem {
 public:
  KtDebugMenuFile() = default;
  KtDebugMenuFile(KtDebugMenuItem* parent, const char* label, KtDebugMenuCallback callback, void* user_data,
                  int32_t option);
  ~KtDebugMenuFile() override = default;


  const char* GetPath() const { return nullptr; }
  int32_t IsSelected() const { return 1; }
};

// Module hooks of "DebugMenu": link the pending items (marking them static) and
// set the linked flag; clear the flag.
void LinkPendingDebugMenuItems();
void UnlinkDebugMenuItems();
// One item: marked static while the flag is clear, appended to its parent.
void LinkDebugMenuItem(KtDebugMenuItem* item);
// Puts an item on the pending list while the linked flag is clear.
void RegisterPendingDebugMenuItem(KtDebugMenuItem* item);
int32_t IsDebugMenuLinked();
KtDebugMenuItem* GetPendingDebugMenuItems();

void SetDebugMenuRoot(KtDebugMenuRoot* root);
KtDebugMenuRoot* GetDebugMenuRoot();

// The static top item of the local menu, made during static initialisation.
KtDebugMenuItem* GetDebugMenuTopItem();

// Installs the hooks above on the module "DebugMenu".
void KtDebugMenuInstallModule();
