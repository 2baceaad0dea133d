#pragma once
// Fatal error reports: the record a failing site fills and raises, the error
// categories that name failed calls, and the box that ends the process.
#include <cstdint>

struct KtErrorCategory {
  KtErrorCategory* next = nullptr;
  const char* name = nullptr;
  uint32_t id = 0;  // KtStringHash(name); 0 for a null name

  // Stores name and id and appends the entry to the global list (an entry that
  // is already listed stays where it is).
  static KtErrorCategory* Register(KtErrorCategory* entry, const char* name);
  // Unlinks the entry (null and unlisted entries are ignored).
  static void Unregister(KtErrorCategory* entry);
  // First entry from the head with that id, or null.
  static KtErrorCategory* Find(uint32_t id);

  // The list itself, for inspection.
  static KtErrorCategory* Head();
  static KtErrorCategory* Tail();
  static int32_t Count();
};

// A category object that registers itself during static initialisation and
// unregisters at exit: the form every raising site uses.
class KtErrorCategoryEntry {
 public:
  explicit KtErrorCategoryEntry(const char* name) { KtErrorCategory::Register(&entry_, name); }
  ~KtErrorCategoryEntry() { KtErrorCategory::Unregister(&entry_); }
  KtErrorCategoryEntry(const KtErrorCategoryEntry&) = delete;
  KtErrorCategoryEntry& operator=(const KtErrorCategoryEntry&) = delete;
  KtErrorCategory* Get() { return &entry_; }

 private:
  KtErrorCategory entry_;
};

// The engine's seven registered categories.
KtErrorCategory* KtErrorCategoryVirtualAlloc();            // "VirtualAlloc()"
KtErrorCategory* KtErrorCategoryCreateWindow();            // "CreateWindow()"
KtErrorCategory* KtErrorCategorySwapChainGetBuffer();      // "DXGISwapChain::GetBuffer()"
KtErrorCategory* KtErrorCategorySwapChainResizeBuffers();  // "DXGISwapChain::ResizeBuffers()"
KtErrorCategory* KtErrorCategorySwapChainPresent();        // "DXGISwapChain::Present()"
KtErrorCategory* KtErrorCategoryCreateDevice();            // "D3D11CreateDeviceAndSwapChain()"
KtErrorCategory* KtErrorCategoryCreateDeferredContext();   // "D3DDevice::CreateDeferredContext()"

class KtErrorReport {
 public:
  KtErrorReport(KtErrorCategory* category, int32_t error_value, const char* source_file, int32_t line,
                const char* function);
  ~KtErrorReport();
  KtErrorReport(const KtErrorReport&) = delete;
  KtErrorReport& operator=(const KtErrorReport&) = delete;

  // printf-style; the text is formatted into a C-runtime buffer (not an engine
  // heap: the heaps may be what failed) that grows until it fits. An empty
  // result or an encoding error stores an empty text.
  void SetMessage(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void SetDetail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Category id in the high 32 bits, error value in the low 32 bits.
  uint64_t GetCode() const;
  // Hands the record to the installed handler (which ends the process).
  void Raise();

  KtErrorCategory* category() const { return category_; }
  int32_t error_value() const { return error_value_; }
  const char* message() const { return message_; }
  const char* detail() const { return detail_; }
  const char* source_file() const { return source_file_; }
  int32_t line() const { return line_; }
  const char* function() const { return function_; }

 private:
  KtErrorCategory* category_;
  int32_t error_value_;
  char* message_ = nullptr;
  const char* source_file_;
  int32_t line_;
  const char* function_;
  char* detail_ = nullptr;
};

using KtFatalErrorHandler = void (*)(KtErrorReport* report);
// Replaces the handler; null leaves reports unhandled (Raise then returns).
void KtSetFatalErrorHandler(KtFatalErrorHandler handler);
KtFatalErrorHandler KtGetFatalErrorHandler();
// The handler installed from the start: hands the record to ShowFatalErrorBox.
void FatalErrorHandler(KtErrorReport* report);

// The window that owns the fatal box (null until the game window exists).
void KtSetFatalErrorOwnerWindow(const void* window);

// Shows "Fatal Error : code=%016llx\nmess : %s\n" in a box captioned
// "Fatal Error Message" and ends the process with exit code 1.
[[noreturn]] void ShowFatalErrorBox(KtErrorReport* report);

// Profiling scopes around drawing code; they record nothing in this build.
void ProfileScopeBegin(const char* name, uint32_t argb, uint64_t argument);
void ProfileScopeEnd();
