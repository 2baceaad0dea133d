// The kernel's services: defaults stand in for what nobody installed, the
// deferred releases go through the video-resource service, frame hooks run in
// registration order.
#include "kernel/engine_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/deferred_release.h"
#include "kernel/log.h"
#include "support/fake_services.h"
#include "support/scoped_engine_globals.h"
#include "support/log_capture.h"

namespace {

class EngineServicesTest : public ::testing::Test {
 protected:
  ScopedEngineGlobals globals_{/*clear=*/true};
  FakeServices fakes_;
};

TEST_F(EngineServicesTest, AccessorsAnswerWithTheInstalledServiceOrADefaultThatDoesNothing) {
  KtIRenderService& render = KtGetRenderService();
  EXPECT_EQ(render.CurrentEnv(), nullptr);
  EXPECT_EQ(render.SnapshotRenderState(), nullptr);
  EXPECT_EQ(render.CreateEnv("main", nullptr), nullptr);
  EXPECT_EQ(render.EnvRoot(nullptr), nullptr);
  KtDrawCommandList list;
  list.count = 3;
  render.EnvCommands(nullptr, &list);  // left as it was
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(KtGetTextService().SnapshotState(), nullptr);
  EXPECT_FALSE(KtGetVideoResourceService().HasPendingReleases());

  fakes_.Install();
  EXPECT_EQ(&KtGetRenderService(), &fakes_.render);
  EXPECT_EQ(&KtGetVideoResourceService(), &fakes_.video_resources);
  EXPECT_EQ(&KtGetTextService(), &fakes_.text);
  EXPECT_EQ(&KtGetFileService(), &fakes_.file);
  EXPECT_EQ(&KtGetModelService(), &fakes_.model);
  KtGetFileService().UpdateFileServer();
  EXPECT_EQ(fakes_.file.Calls(), std::vector<std::string>{"file.update"});

  KtGetEngineServices().render = nullptr;
  EXPECT_EQ(&KtGetRenderService(), &render);  // back to the default
}

TEST_F(EngineServicesTest, MissingServicesAreLoggedByName) {
  const std::string out = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    EXPECT_EQ(KtLogMissingServices(), 5);
    fakes_.Install();
    KtGetEngineServices().model = nullptr;
    EXPECT_EQ(KtLogMissingServices(), 1);
  });
  EXPECT_EQ(out,
            "q7: warning: service not installed: render\n"
            "q7: warning: service not installed: video resources\n"
            "q7: warning: service not installed: text\n"
            "q7: warning: service not installed: file\n"
            "q7: warning: service not installed: model\n"
            "q7: warning: service not installed: model\n");
}

int g_destroyed = 0;
void CountDestroy(void* object) {
  ++g_destroyed;
  delete static_cast<int*>(object);
}

TEST_F(EngineServicesTest, DeferredReleasesWaitForTheVideoResourceServiceOrGoAtOnce) {
  g_destroyed = 0;
  KtDeferredDestroy(new int(1), &CountDestroy);
  EXPECT_EQ(g_destroyed, 1);  // nobody holds it: released at once
  EXPECT_FALSE(KtHasPendingDeferredReleases());
  KtDeferredDestroy(nullptr, &CountDestroy);
  EXPECT_EQ(g_destroyed, 1);

  fakes_.Install();
  fakes_.video_resources.hold = true;
  KtDeferredDestroy(new int(2), &CountDestroy);
  KtDeferredDelete(new std::string("frame data"));
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_TRUE(KtHasPendingDeferredReleases());
  KtGetVideoResourceService().Rotate();
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_FALSE(KtHasPendingDeferredReleases());
  EXPECT_EQ(fakes_.video_resources.Calls(), (std::vector<std::string>{"vrm.destroy", "vrm.destroy", "vrm.rotate"}));
}

TEST_F(EngineServicesTest, FrameHooksRunInRegistrationOrderOnceEach) {
  std::vector<std::string> trace;
  auto sink = [&trace](const std::string& line) { trace.push_back(line); };
  FakeFrameHook a("a"), b("b"), c("c");
  for (FakeFrameHook* hook : {&a, &b, &c}) hook->sink = sink;
  KtFrameHooks& hooks = KtGetFrameHooks();
  EXPECT_TRUE(hooks.Add(&a));
  EXPECT_TRUE(hooks.Add(&b));
  EXPECT_TRUE(hooks.Add(&a));  // already there: not twice
  EXPECT_FALSE(hooks.Add(nullptr));
  EXPECT_TRUE(hooks.Add(&c));
  hooks.BeginFrame();
  hooks.Remove(&b);
  hooks.Remove(&b);  // gone already: nothing
  hooks.EndFrame();
  EXPECT_EQ(trace, (std::vector<std::string>{"a.begin", "b.begin", "c.begin", "a.end", "c.end"}));

  std::vector<FakeFrameHook> more(KtFrameHooks::kCapacity);
  int32_t added = 0;
  for (FakeFrameHook& hook : more) added += hooks.Add(&hook) ? 1 : 0;
  EXPECT_EQ(added, KtFrameHooks::kCapacity - 2);  // a full list refuses the rest
  EXPECT_EQ(hooks.count, KtFrameHooks::kCapacity);
}

}  // namespace
