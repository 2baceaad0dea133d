#include "platform/gpu/gpu_dxbc_translator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vkd3d_shader.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/gpu/gpu_shader_dxbc.h"

namespace platform {

namespace {

// Register ranges of Direct3D 11 and where this layer puts them (gpu.h).
constexpr uint32_t kConstantBufferSlots = 14, kSamplerSlots = 16, kResourceSlots = 128, kUavSlots = 64;
constexpr uint32_t kSamplerBase = 16, kResourceBase = 32, kUavBase = 160;
constexpr uint32_t kBindingCount = kConstantBufferSlots + kSamplerSlots + kResourceSlots + kUavSlots;
// Larger byte code or SPIR-V is no shader of this game.
constexpr uint64_t kMaxBytes = uint64_t(64) << 20;
constexpr std::chrono::milliseconds kAnswerTime = std::chrono::seconds(20);

struct Request {
  uint32_t descriptor_set;
  uint32_t fault;  // GpuDxbcFault (tests)
  uint64_t size;
};
struct Answer {
  int32_t result;
  uint32_t reserved;
  uint64_t code_size;
  uint64_t message_size;
};

// Every register of every kind bound, so any shader finds its slots; the
// stages share the numbering, each request gives the set.
void FillBindings(vkd3d_shader_resource_binding* bindings) {
  const struct {
    vkd3d_shader_descriptor_type type;
    uint32_t count, base;
  } kinds[] = {{VKD3D_SHADER_DESCRIPTOR_TYPE_CBV, kConstantBufferSlots, 0},
               {VKD3D_SHADER_DESCRIPTOR_TYPE_SAMPLER, kSamplerSlots, kSamplerBase},
               {VKD3D_SHADER_DESCRIPTOR_TYPE_SRV, kResourceSlots, kResourceBase},
               {VKD3D_SHADER_DESCRIPTOR_TYPE_UAV, kUavSlots, kUavBase}};
  uint32_t at = 0;
  for (const auto& kind : kinds) {
    for (uint32_t n = 0; n < kind.count; ++n) {
      vkd3d_shader_resource_binding& b = bindings[at++];
      b = vkd3d_shader_resource_binding{};
      b.type = kind.type;
      b.register_index = n;
      b.shader_visibility = VKD3D_SHADER_VISIBILITY_ALL;
      b.flags = VKD3D_SHADER_BINDING_FLAG_BUFFER | VKD3D_SHADER_BINDING_FLAG_IMAGE;
      b.binding.binding = kind.base + n;
      b.binding.count = 1;
    }
  }
}

bool WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

// The helper's side, blocking.
bool ReadAll(int fd, void* data, size_t size) {
  auto* bytes = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

// The game's side of a read: all of it, the end of the stream (the helper
// ended), or the time ran out.
enum class Read { kDone, kClosed, kLate };
Read ReadBefore(int fd, void* data, size_t size, std::chrono::steady_clock::time_point deadline) {
  auto* bytes = static_cast<uint8_t*>(data);
  while (size > 0) {
    // Rounded up, and the deadline looked at again after a poll that timed
    // out: a poll given the whole milliseconds left would end up to one
    // short of the deadline and call the helper late before its time.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return Read::kLate;
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, int(left.count()));
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    if (ready < 0) return Read::kClosed;
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Read::kClosed;
    bytes += n;
    size -= size_t(n);
  }
  return Read::kDone;
}

// The helper: requests until the game closes its end. Only the C library,
// vkd3d-shader and system calls run here: the game may have had other threads
// holding locks of its own heap when it forked.
[[noreturn]] void Serve(int fd) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // An assertion in the library ends this process only, quietly: the game
  // gives the one line.
  for (int signal_number : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGINT, SIGTERM}) ::signal(signal_number, SIG_DFL);
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd >= 0) ::dup2(null_fd, 2);
  auto* bindings =
      static_cast<vkd3d_shader_resource_binding*>(std::calloc(kBindingCount, sizeof(vkd3d_shader_resource_binding)));
  if (bindings == nullptr) ::_exit(3);
  FillBindings(bindings);
  vkd3d_shader_interface_info interface_info{};
  interface_info.type = VKD3D_SHADER_STRUCTURE_TYPE_INTERFACE_INFO;
  interface_info.bindings = bindings;
  interface_info.binding_count = kBindingCount;
  vkd3d_shader_spirv_target_info target{};
  target.type = VKD3D_SHADER_STRUCTURE_TYPE_SPIRV_TARGET_INFO;
  target.next = &interface_info;
  target.entry_point = "main";
  target.environment = VKD3D_SHADER_SPIRV_ENVIRONMENT_VULKAN_1_0;
  // Raw and structured UAV buffers as storage buffers: no texel-buffer views needed.
  const vkd3d_shader_compile_option options[] = {
      {VKD3D_SHADER_COMPILE_OPTION_STRIP_DEBUG, 1},
      {VKD3D_SHADER_COMPILE_OPTION_BUFFER_UAV, VKD3D_SHADER_COMPILE_OPTION_BUFFER_UAV_STORAGE_BUFFER}};
  vkd3d_shader_compile_info info{};
  info.type = VKD3D_SHADER_STRUCTURE_TYPE_COMPILE_INFO;
  info.next = &target;
  info.source_type = VKD3D_SHADER_SOURCE_DXBC_TPF;
  info.target_type = VKD3D_SHADER_TARGET_SPIRV_BINARY;
  info.options = options;
  info.option_count = unsigned(sizeof(options) / sizeof(options[0]));
  info.log_level = VKD3D_SHADER_LOG_ERROR;
  info.source_name = "dxbc";
  for (;;) {
    Request request{};
    if (!ReadAll(fd, &request, sizeof(request))) ::_exit(0);
    if (request.size > kMaxBytes) ::_exit(4);
    void* code = std::malloc(request.size != 0 ? size_t(request.size) : 1);
    if (code == nullptr || !ReadAll(fd, code, size_t(request.size))) ::_exit(5);
    // The tests' faults, with the shader taken: ended at once, or held as a
    // translation that never ends would be, until the game ends this process.
    if (request.fault == uint32_t(GpuDxbcFault::kKilled)) ::kill(::getpid(), SIGKILL);
    if (request.fault == uint32_t(GpuDxbcFault::kStalled)) {
      for (;;) ::pause();
    }
    for (uint32_t i = 0; i < kBindingCount; ++i) bindings[i].binding.set = request.descriptor_set;
    info.source.code = code;
    info.source.size = size_t(request.size);
    vkd3d_shader_code out{};
    char* messages = nullptr;
    Answer answer{};
    answer.result = vkd3d_shader_compile(&info, &out, &messages);
    answer.code_size = out.code != nullptr ? uint64_t(out.size) : 0;
    answer.message_size = messages != nullptr ? uint64_t(std::strlen(messages)) : 0;
    const bool sent = WriteAll(fd, &answer, sizeof(answer)) && WriteAll(fd, out.code, size_t(answer.code_size)) &&
                      WriteAll(fd, messages, size_t(answer.message_size));
    vkd3d_shader_free_messages(messages);
    vkd3d_shader_free_shader_code(&out);
    std::free(code);
    if (!sent) ::_exit(0);
  }
}

// The helper as the game sees it; one translation at a time.
class Helper {
 public:
  bool Translate(const void* byte_code, size_t size, uint32_t descriptor_set, int32_t* result,
                 std::vector<uint8_t>* spirv, std::string* message, std::string* error) {
    std::lock_guard<std::mutex> hold(lock_);
    if (size > kMaxBytes) return GpuShaderFail(error, "DXBC shader of %zu bytes is too large to translate", size);
    // A helper that ended while idle (its forking thread ended, say) costs no
    // shader: a new one takes the request.
    if (fd_ >= 0 && Ended()) {
      ::close(fd_);
      fd_ = -1;
    }
    if (fd_ < 0 && !Start(error)) return false;
    const Request request{descriptor_set, uint32_t(fault_next_), size};
    fault_next_ = GpuDxbcFault::kNone;
    const auto deadline = std::chrono::steady_clock::now() + answer_time_;
    Answer answer{};
    Read read = Read::kClosed;
    if (WriteAll(fd_, &request, sizeof(request)) && WriteAll(fd_, byte_code, size))
      read = ReadBefore(fd_, &answer, sizeof(answer), deadline);
    if (read == Read::kDone && (answer.code_size > kMaxBytes || answer.message_size > kMaxBytes)) read = Read::kClosed;
    std::string text;
    if (read == Read::kDone) {
      spirv->resize(size_t(answer.code_size));
      text.resize(size_t(answer.message_size));
      read = ReadBefore(fd_, spirv->data(), spirv->size(), deadline);
      if (read == Read::kDone) read = ReadBefore(fd_, text.data(), text.size(), deadline);
    }
    if (read == Read::kDone) {
      *result = answer.result;
      *message = text.substr(0, std::min<size_t>(std::strcspn(text.c_str(), "\r\n"), 200));
      return true;
    }
    spirv->clear();
    return Stop(read == Read::kLate, error);
  }

  int32_t GetProcess() {
    std::lock_guard<std::mutex> hold(lock_);
    return fd_ >= 0 ? int32_t(child_) : 0;
  }
  void FaultNext(GpuDxbcFault fault) {
    std::lock_guard<std::mutex> hold(lock_);
    fault_next_ = fault;
  }
  void SetAnswerTime(std::chrono::milliseconds time) {
    std::lock_guard<std::mutex> hold(lock_);
    answer_time_ = time.count() > 0 ? time : kAnswerTime;
  }

 private:
  // True (and reaped) when the helper has ended.
  bool Ended() {
    int status = 0;
    pid_t got = -1;
    while ((got = ::waitpid(child_, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    if (got == 0) return false;
    child_ = -1;
    return true;
  }

  bool Start(std::string* error) {
    // vkd3d-shader writes its own diagnostics to standard error unless told
    // otherwise; the one-line error is ours to give.
    ::setenv("VKD3D_SHADER_DEBUG", "none", 0);
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
      return GpuShaderFail(error, "cannot translate the DXBC shader: no socket (%s)", std::strerror(errno));
    const pid_t child = ::fork();
    if (child < 0) {
      ::close(fds[0]);
      ::close(fds[1]);
      return GpuShaderFail(error, "cannot translate the DXBC shader: no process (%s)", std::strerror(errno));
    }
    if (child == 0) {
      ::close(fds[0]);
      Serve(fds[1]);
    }
    ::close(fds[1]);
    fd_ = fds[0];
    child_ = child;
    return true;
  }

  // The helper gave no answer: it is ended (when `late`) and reaped, and the
  // error says why. A helper that closed its end is ending already.
  bool Stop(bool late, std::string* error) {
    ::close(fd_);
    fd_ = -1;
    if (late) ::kill(child_, SIGKILL);
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    if (late) return GpuShaderFail(error, "vkd3d-shader did not finish the DXBC shader in time");
    if (WIFSIGNALED(status))
      return GpuShaderFail(error, "vkd3d-shader stopped on the DXBC shader (signal %d)", WTERMSIG(status));
    return GpuShaderFail(error, "vkd3d-shader ended without an answer for the DXBC shader");
  }

  std::mutex lock_;
  int fd_ = -1;
  pid_t child_ = -1;
  GpuDxbcFault fault_next_ = GpuDxbcFault::kNone;
  std::chrono::milliseconds answer_time_ = kAnswerTime;
};

// Kept to the end of the process: its helper ends when the process does.
Helper& TheHelper() {
  static Helper* helper = new Helper;
  return *helper;
}

}  // namespace

bool GpuDxbcTranslate(const void* byte_code, size_t size, uint32_t descriptor_set, int32_t* result,
                      std::vector<uint8_t>* spirv, std::string* message, std::string* error) {
  return TheHelper().Translate(byte_code, size, descriptor_set, result, spirv, message, error);
}

int32_t GpuDxbcHelperProcess() { return TheHelper().GetProcess(); }

void GpuDxbcFaultNextTranslation(GpuDxbcFault fault) { TheHelper().FaultNext(fault); }

void GpuDxbcSetAnswerTime(std::chrono::milliseconds time) { TheHelper().SetAnswerTime(time); }

}  // namespace platform
