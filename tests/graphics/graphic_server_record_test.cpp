// The null device's call record: the tests read it through the graphic
// server; the game program turns it off before the server is made, and the
// device then writes no line for its start-up nor for a frame.
#include <gtest/gtest.h>

#include <memory>

#include "graphics/graphic_server.h"
#include "kernel/game_server.h"
#include "platform/gpu/gpu_context.h"
#include "platform/window.h"

namespace {

std::unique_ptr<KtIGraphicServer> MakeNullServer(platform::Window* window, bool record) {
  const platform::GpuBackendKind saved = KtGraphicsGetBackend();
  KtGraphicsSetBackend(platform::GpuBackendKind::kNull);
  KtGraphicsSetRecordCalls(record);
  KtGameServerParameters parameters;
  parameters.size_index = 6;
  std::unique_ptr<KtIGraphicServer> server(KtCreateGraphicServer(parameters, window));
  KtGraphicsSetRecordCalls(true);
  KtGraphicsSetBackend(saved);
  return server;
}

TEST(GraphicServerRecordTest, TheFactorysDeviceRecordsItsCallsOnlyWhenAsked) {
  platform::WindowDesc desc;
  desc.class_name = "GraphicServerRecordTest";
  desc.client_width = 320;
  desc.client_height = 180;
  desc.vulkan = false;
  platform::NullWindow window(desc);
  for (const bool record : {true, false}) {
    SCOPED_TRACE(record ? "recording" : "not recording");
    std::unique_ptr<KtIGraphicServer> server = MakeNullServer(&window, record);
    ASSERT_NE(server, nullptr);
    auto* graphic = static_cast<KtGraphicServer*>(server.get());
    ASSERT_NE(graphic->GetDevice(), nullptr);
    EXPECT_EQ(graphic->settings().record_calls, record);
    // Start-up made the device, its targets and views; a frame's work on the
    // immediate context follows.
    graphic->GetDevice()->GetImmediateContext()->Flush();
    graphic->GetDevice()->GetImmediateContext()->ExecuteCommandList(nullptr, false);
    const size_t lines = graphic->GetDevice()->GetCallRecord().size();
    if (record) {
      EXPECT_GT(lines, 0u);
    } else {
      EXPECT_EQ(lines, 0u);
    }
  }
}

}  // namespace
