#pragma once
// Debug windows drawn over the game screen: the window base, text, meter and
// graph windows, and their small widgets. The framework keeps and draws nothing
// in this engine (only lifetimes and a selector's value are real); windows
// that draw, such as the graphics layer's texture viewers, do it themselves.
#include <cstdint>

class KtDebugWindowBase {
 public:
  KtDebugWindowBase() = default;
  KtDebugWindowBase(const char*, int32_t, const char*) {}
  virtual ~KtDebugWindowBase() = default;
  KtDebugWindowBase(const KtDebugWindowBase&) = delete;
  KtDebugWindowBase& operator=(const KtDebugWindowBase&) = delete;

  virtual void Open() {}
  virtual void Close() {}
  virtual void Update() {}
  virtual void Draw() {}
  virtual void OnMove(int32_t, int32_t) {}
  virtual void OnResize(int32_t, int32_t) {}
  virtual void OnClick(int32_t, int32_t) {}
  virtual void OnWheel(int32_t) {}
  virtual void OnKey(int32_t) {}
  virtual void OnFocus(int32_t) {}
  virtual void Clear() {}

  // Text output and queries: inert.
  void Print(const char*, ...) {}
  void PrintAt(int32_t, int32_t, const char*, ...) {}
  int32_t GetWidth() const { return 0; }
  int32_t GetHeight() const { return 0; }
  float GetAlpha() const { return 0.0f; }
  int32_t GetSelectedIndex() const { return -1; }
};

class KtDebugTextWindow : public KtDebugWindowBase {
 public:
  KtDebugTextWindow();
  explicit KtDebugTextWindow(const char* title);
  ~KtDebugTextWindow() override;

  // Windows of this class alive now, so that replacing the print window can be checked.
  static int32_t live_count();
};

class KtDebugMeterWindow : public KtDebugWindowBase {
 public:
  KtDebugMeterWindow() = default;
  explicit KtDebugMeterWindow(const char* title) : KtDebugWindowBase(title, 1, "") {}
  ~KtDebugMeterWindow() override = default;
};

class KtDebugGraphWindow : public KtDebugWindowBase {
 public:
  KtDebugGraphWindow() = default;
  explicit KtDebugGraphWindow(const char* title) : KtDebugWindowBase(title, 1, "") {}
  ~KtDebugGraphWindow() override = default;
};

class KtDebugWindowWidget {
 public:
  KtDebugWindowWidget() = default;
  virtual ~KtDebugWindowWidget() = default;
  KtDebugWindowWidget(const KtDebugWindowWidget&) = delete;
  KtDebugWindowWidget& operator=(const KtDebugWindowWidget&) = delete;

  virtual float GetWidth() { return 0.0f; }
  virtual float GetHeight() { return 0.0f; }
  virtual float Layout(float y) { return y; }
  virtual void Draw() {}
  virtual void OnClick() {}
  virtual void Update() {}
};

class KtDebugWindowWidgetToggleButton : public KtDebugWindowWidget {
 public:
  KtDebugWindowWidgetToggleButton() = default;
  ~KtDebugWindowWidgetToggleButton() override = default;
};

// Picks one of `count` values (first, first + step, ...); it starts at `first`.
class KtDebugWindowWidgetSelector : public KtDebugWindowWidget {
 public:
  KtDebugWindowWidgetSelector() = default;
  KtDebugWindowWidgetSelector(const char* name, int32_t first, int32_t step, int32_t count)
      : name_(name), first_(first), step_(step), count_(count), value_(first) {}
  ~KtDebugWindowWidgetSelector() override = default;

  void Set(int32_t value) { value_ = value; }
  int32_t GetValue() const { return value_; }
  const char* GetName() const { return name_ != nullptr ? name_ : ""; }
  int32_t GetFirst() const { return first_; }
  int32_t GetStep() const { return step_; }
  int32_t GetCount() const { return count_; }

 private:
  const char* name_ = nullptr;
  int32_t first_ = 0;
  int32_t step_ = 1;
  int32_t count_ = 0;
  int32_t value_ = 0;
};

using KtDebugWindowWidgetFunc = void (*)(void* user_data);

class KtDebugWindowWidgetFuncButton : public KtDebugWindowWidget {
 public:
  KtDebugWindowWidgetFuncButton(KtDebugWindowWidgetFunc callback, void* user_data)
      : callback_(callback), user_data_(user_data) {}
  ~KtDebugWindowWidgetFuncButton() override = default;

  KtDebugWindowWidgetFunc callback() const { return callback_; }
  void* user_data() const { return user_data_; }
  int32_t state() const { return state_; }

 private:
  KtDebugWindowWidgetFunc callback_;
  void* user_data_;
  int32_t state_ = 0;
};

// The engine's print window ("KtLibPrint"); null until first created.
KtDebugTextWindow* KtGetDebugPrintWindow();
// Deletes the current print window, if any, and makes a new one.
KtDebugTextWindow* KtRecreateDebugPrintWindow();
// Deletes the print window (teardown); the slot becomes null.
void KtDeleteDebugPrintWindow();
