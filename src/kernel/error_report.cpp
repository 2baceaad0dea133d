#include "kernel/error_report.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "kernel/string_hash.h"
#include "platform/message_box.h"
#include "platform/process.h"

namespace {

// The category list. Plain zero-initialised data: it is valid before any
// static constructor runs, and changed only during static initialisation and exit.
constinit KtErrorCategory* g_category_head = nullptr;
constinit KtErrorCategory* g_category_tail = nullptr;
constinit int32_t g_category_count = 0;

constinit std::atomic<KtFatalErrorHandler> g_fatal_handler{&FatalErrorHandler};
constinit std::atomic<const void*> g_owner_window{nullptr};

// The engine's own categories. Their storage is constant-initialised (name and
// id are computed at compile time), so an accessor called from another file's
// static constructor never sees an unconstructed object. Linking them into the
// list is done by EnsureEngineCategories, all seven at once and in this order,
// by whichever comes first: the registrar below or an early accessor call. A
// function-local static per category would instead register them in the order
// of first use.
constexpr KtErrorCategory EngineCategory(const char* name) {
  return KtErrorCategory{nullptr, name, KtStringHash(name)};
}
constinit KtErrorCategory g_virtual_alloc = EngineCategory("VirtualAlloc()");
constinit KtErrorCategory g_create_window = EngineCategory("CreateWindow()");
constinit KtErrorCategory g_swap_chain_get_buffer = EngineCategory("DXGISwapChain::GetBuffer()");
constinit KtErrorCategory g_swap_chain_resize_buffers = EngineCategory("DXGISwapChain::ResizeBuffers()");
constinit KtErrorCategory g_swap_chain_present = EngineCategory("DXGISwapChain::Present()");
constinit KtErrorCategory g_create_device = EngineCategory("D3D11CreateDeviceAndSwapChain()");
constinit KtErrorCategory g_create_deferred_context = EngineCategory("D3DDevice::CreateDeferredContext()");

constinit KtErrorCategory* const kEngineCategories[] = {
    &g_virtual_alloc,      &g_create_window, &g_swap_chain_get_buffer,   &g_swap_chain_resize_buffers,
    &g_swap_chain_present, &g_create_device, &g_create_deferred_context,
};

// 0 not yet listed, 1 listed, 2 unlisted at exit (an accessor called from a
// later static destructor must not list them again).
constinit std::atomic<int> g_engine_categories_state{0};

KtErrorCategory* EnsureEngineCategories(KtErrorCategory* wanted) {
  int expected = 0;
  if (g_engine_categories_state.compare_exchange_strong(expected, 1)) {
    for (KtErrorCategory* c : kEngineCategories) KtErrorCategory::Register(c, c->name);
  }
  return wanted;
}

struct EngineCategoryRegistrar {
  EngineCategoryRegistrar() { EnsureEngineCategories(nullptr); }
  ~EngineCategoryRegistrar() {
    int expected = 1;
    if (!g_engine_categories_state.compare_exchange_strong(expected, 2)) return;
    for (KtErrorCategory* c : kEngineCategories) KtErrorCategory::Unregister(c);
  }
} g_engine_category_registrar;

// Formats into a zeroed C-runtime buffer of 2048 bytes, doubled until the text
// fits with a spare byte. Returns null only when memory runs out.
char* FormatText(const char* format, va_list arguments) {
  size_t size = 2048;
  for (;;) {
    char* buffer = static_cast<char*>(std::calloc(size, 1));
    if (buffer == nullptr) return nullptr;
    va_list attempt;
    va_copy(attempt, arguments);
    int r = std::vsnprintf(buffer, size, format, attempt);
    va_end(attempt);
    // An empty result would never satisfy the fit test and an encoding error
    // never improves with size: both end as an empty text.
    if (r <= 0) {
      buffer[0] = '\0';
      return buffer;
    }
    if (static_cast<size_t>(r) < size - 1) return buffer;
    std::free(buffer);
    size *= 2;
  }
}

}  // namespace

KtErrorCategory* KtErrorCategory::Register(KtErrorCategory* entry, const char* name) {
  if (entry == nullptr) return nullptr;
  entry->name = name;
  entry->id = KtStringHash(name);
  // Appending a listed entry again would close the list into a loop.
  for (KtErrorCategory* c = g_category_head; c != nullptr; c = c->next) {
    if (c == entry) return entry;
  }
  entry->next = nullptr;
  if (g_category_tail != nullptr) {
    g_category_tail->next = entry;
  } else {
    g_category_head = entry;
  }
  g_category_tail = entry;
  ++g_category_count;
  return entry;
}

void KtErrorCategory::Unregister(KtErrorCategory* entry) {
  if (entry == nullptr) return;
  KtErrorCategory* previous = nullptr;
  KtErrorCategory* c = g_category_head;
  while (c != nullptr && c != entry) {
    previous = c;
    c = c->next;
  }
  if (c == nullptr) return;  // not listed
  if (previous != nullptr) {
    previous->next = entry->next;
  } else {
    g_category_head = entry->next;
  }
  if (g_category_tail == entry) g_category_tail = previous;
  entry->next = nullptr;
  --g_category_count;
}

KtErrorCategory* KtErrorCategory::Find(uint32_t id) {
  for (KtErrorCategory* c = g_category_head; c != nullptr; c = c->next) {
    if (c->id == id) return c;
  }
  return nullptr;
}

KtErrorCategory* KtErrorCategory::Head() { return g_category_head; }
KtErrorCategory* KtErrorCategory::Tail() { return g_category_tail; }
int32_t KtErrorCategory::Count() { return g_category_count; }

KtErrorCategory* KtErrorCategoryVirtualAlloc() { return EnsureEngineCategories(&g_virtual_alloc); }
KtErrorCategory* KtErrorCategoryCreateWindow() { return EnsureEngineCategories(&g_create_window); }
KtErrorCategory* KtErrorCategorySwapChainGetBuffer() { return EnsureEngineCategories(&g_swap_chain_get_buffer); }
KtErrorCategory* KtErrorCategorySwapChainResizeBuffers() {
  return EnsureEngineCategories(&g_swap_chain_resize_buffers);
}
KtErrorCategory* KtErrorCategorySwapChainPresent() { return EnsureEngineCategories(&g_swap_chain_present); }
KtErrorCategory* KtErrorCategoryCreateDevice() { return EnsureEngineCategories(&g_create_device); }
KtErrorCategory* KtErrorCategoryCreateDeferredContext() {
  return EnsureEngineCategories(&g_create_deferred_context);
}

KtErrorReport::KtErrorReport(KtErrorCategory* category, int32_t error_value, const char* source_file, int32_t line,
                             const char* function)
    : category_(category), error_value_(error_value), source_file_(source_file), line_(line), function_(function) {}

KtErrorReport::~KtErrorReport() {
  std::free(message_);
  std::free(detail_);
}

void KtErrorReport::SetMessage(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char* text = FormatText(format, arguments);
  va_end(arguments);
  if (text == nullptr) return;  // out of memory: keep what was there
  std::free(message_);
  message_ = text;
}

void KtErrorReport::SetDetail(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  char* text = FormatText(format, arguments);
  va_end(arguments);
  if (text == nullptr) return;
  std::free(detail_);
  detail_ = text;
}

uint64_t KtErrorReport::GetCode() const {
  uint64_t high = category_ != nullptr ? category_->id : 0;
  return (high << 32) | static_cast<uint32_t>(error_value_);
}

void KtErrorReport::Raise() {
  KtFatalErrorHandler handler = g_fatal_handler.load();
  if (handler != nullptr) handler(this);
}

void KtSetFatalErrorHandler(KtFatalErrorHandler handler) { g_fatal_handler.store(handler); }
KtFatalErrorHandler KtGetFatalErrorHandler() { return g_fatal_handler.load(); }

void FatalErrorHandler(KtErrorReport* report) { ShowFatalErrorBox(report); }

void KtSetFatalErrorOwnerWindow(const void* window) { g_owner_window.store(window); }

void ShowFatalErrorBox(KtErrorReport* report) {
  char text[2048];
  const char* message = report->message() != nullptr ? report->message() : "";
  std::snprintf(text, sizeof(text), "Fatal Error : code=%016llx\nmess : %s\n",
                static_cast<unsigned long long>(report->GetCode()), message);
  platform::ShowMessageBox(g_owner_window.load(), text, "Fatal Error Message", platform::MessageBoxIcon::kError);
  platform::ExitProcess(1);
}

void ProfileScopeBegin(const char*, uint32_t, uint64_t) {}
void ProfileScopeEnd() {}
