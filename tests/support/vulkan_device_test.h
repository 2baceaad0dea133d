#pragma once
// A test suite that draws on a Vulkan device of its own: the pipeline cache
// file goes to a folder of the suite's own (XDG_CACHE_HOME), removed when the
// suite ends, and a machine without a device skips the tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/gpu/gpu_context.h"

namespace q7test {

class VulkanDeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* suite = ::testing::UnitTest::GetInstance()->current_test_suite()->name();
    cache_home_ = (std::filesystem::temp_directory_path() /
                   ("q7_vulkan_cache_" + std::string(suite) + "_" + std::to_string(::getpid())))
                      .string();
    std::filesystem::remove_all(cache_home_);
    setenv("XDG_CACHE_HOME", cache_home_.c_str(), 1);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(cache_home_); }

  // Makes the device and its immediate context; false, with the reason in
  // `why`, when this machine has no Vulkan device.
  bool OpenDevice(std::string* why) {
    device_ = platform::CreateGpuDevice(platform::GpuBackendKind::kVulkan, platform::GpuDeviceOptions{}, why);
    if (!device_) return false;
    context_ = device_->GetImmediateContext();
    return true;
  }

  // Declared before the suites' own objects, so it goes after them.
  platform::GpuPtr<platform::GpuDevice> device_;
  platform::GpuContext* context_ = nullptr;

 private:
  static inline std::string cache_home_;
};

}  // namespace q7test
