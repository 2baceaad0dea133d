#include "kernel/error_report.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/string_hash.h"
#include "support/log_capture.h"

namespace {

std::vector<KtErrorCategory*> ListedCategories() {
  std::vector<KtErrorCategory*> entries;
  for (KtErrorCategory* c = KtErrorCategory::Head(); c != nullptr; c = c->next) entries.push_back(c);
  return entries;
}

// Head, tail and count agree with the entries reachable from the head.
void ExpectConsistentList(const std::vector<KtErrorCategory*>& expected) {
  EXPECT_EQ(ListedCategories(), expected);
  EXPECT_EQ(KtErrorCategory::Count(), static_cast<int32_t>(expected.size()));
  EXPECT_EQ(KtErrorCategory::Head(), expected.empty() ? nullptr : expected.front());
  EXPECT_EQ(KtErrorCategory::Tail(), expected.empty() ? nullptr : expected.back());
}

// Empties the global list for the test and puts the engine's entries back after it.
class ErrorCategoryListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ListedCategories();
    for (KtErrorCategory* c : saved_) KtErrorCategory::Unregister(c);
    ASSERT_EQ(KtErrorCategory::Count(), 0);
  }
  void TearDown() override {
    for (KtErrorCategory* c : ListedCategories()) KtErrorCategory::Unregister(c);
    for (KtErrorCategory* c : saved_) KtErrorCategory::Register(c, c->name);
  }

  std::vector<KtErrorCategory*> saved_;
  KtErrorCategory a_, b_, c_;
};

TEST(ErrorCategoryTest, EngineCategoriesAreRegisteredInOrder) {
  const std::vector<std::pair<KtErrorCategory*, const char*>> engine = {
      {KtErrorCategoryVirtualAlloc(), "VirtualAlloc()"},
      {KtErrorCategoryCreateWindow(), "CreateWindow()"},
      {KtErrorCategorySwapChainGetBuffer(), "DXGISwapChain::GetBuffer()"},
      {KtErrorCategorySwapChainResizeBuffers(), "DXGISwapChain::ResizeBuffers()"},
      {KtErrorCategorySwapChainPresent(), "DXGISwapChain::Present()"},
      {KtErrorCategoryCreateDevice(), "D3D11CreateDeviceAndSwapChain()"},
      {KtErrorCategoryCreateDeferredContext(), "D3DDevice::CreateDeferredContext()"},
  };
  std::vector<KtErrorCategory*> expected_order;
  for (const auto& [category, name] : engine) {
    SCOPED_TRACE(name);
    ASSERT_NE(category, nullptr);
    EXPECT_STREQ(category->name, name);
    EXPECT_EQ(category->id, KtStringHash(name));
    EXPECT_EQ(KtErrorCategory::Find(category->id), category);
    expected_order.push_back(category);
  }
  // Other code may register categories of its own; the engine's keep their order.
  std::vector<KtErrorCategory*> listed_order;
  for (KtErrorCategory* c : ListedCategories()) {
    for (KtErrorCategory* e : expected_order) {
      if (c == e) listed_order.push_back(c);
    }
  }
  EXPECT_EQ(listed_order, expected_order);
}

TEST_F(ErrorCategoryListTest, RegisterAppendsAtTheTailAndStoresNameAndId) {
  EXPECT_EQ(KtErrorCategory::Register(&a_, "First()"), &a_);
  KtErrorCategory::Register(&b_, "Second()");
  KtErrorCategory::Register(&c_, nullptr);
  ExpectConsistentList({&a_, &b_, &c_});
  EXPECT_STREQ(b_.name, "Second()");
  EXPECT_EQ(b_.id, KtStringHash("Second()"));
  EXPECT_EQ(c_.id, 0u);  // a null name hashes to 0
  EXPECT_EQ(KtErrorCategory::Find(KtStringHash("Second()")), &b_);
  EXPECT_EQ(KtErrorCategory::Find(KtStringHash("Missing()")), nullptr);
}

TEST_F(ErrorCategoryListTest, FindReturnsTheFirstEntryWithTheId) {
  KtErrorCategory::Register(&a_, "Same()");
  KtErrorCategory::Register(&b_, "Same()");
  EXPECT_EQ(KtErrorCategory::Find(KtStringHash("Same()")), &a_);
}

TEST_F(ErrorCategoryListTest, UnregisterKeepsHeadTailAndCountConsistent) {
  struct Case {
    const char* what;
    int removed;  // index into {a, b, c}
    std::vector<int> left;
  };
  const Case cases[] = {
      {"head", 0, {1, 2}},
      {"middle", 1, {0, 2}},
      {"tail", 2, {0, 1}},
  };
  KtErrorCategory* entries[] = {&a_, &b_, &c_};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    KtErrorCategory::Register(&a_, "A()");
    KtErrorCategory::Register(&b_, "B()");
    KtErrorCategory::Register(&c_, "C()");
    KtErrorCategory::Unregister(entries[test.removed]);
    std::vector<KtErrorCategory*> left;
    for (int i : test.left) left.push_back(entries[i]);
    ExpectConsistentList(left);
    // The list goes on working after the removal.
    KtErrorCategory::Register(entries[test.removed], "Again()");
    left.push_back(entries[test.removed]);
    ExpectConsistentList(left);
    for (KtErrorCategory* e : left) KtErrorCategory::Unregister(e);
    ExpectConsistentList({});
  }
}

TEST_F(ErrorCategoryListTest, UnregisterOfTheOnlyEntryEmptiesTheList) {
  KtErrorCategory::Register(&a_, "A()");
  KtErrorCategory::Unregister(&a_);
  ExpectConsistentList({});
}

TEST_F(ErrorCategoryListTest, NullUnlistedAndRepeatedEntriesLeaveTheListIntact) {
  KtErrorCategory::Register(&a_, "A()");
  KtErrorCategory::Register(&b_, "B()");
  KtErrorCategory::Unregister(nullptr);
  KtErrorCategory::Unregister(&c_);  // never registered
  EXPECT_EQ(KtErrorCategory::Register(nullptr, "X()"), nullptr);
  KtErrorCategory::Register(&b_, "B()");  // the tail again: must not link to itself
  KtErrorCategory::Register(&a_, "A()");
  ExpectConsistentList({&a_, &b_});
}

TEST(ErrorReportTest, CodeHasTheCategoryIdAboveTheErrorValue) {
  KtErrorCategory* alloc = KtErrorCategoryVirtualAlloc();
  const uint64_t id = KtStringHash("VirtualAlloc()");
  struct Case {
    KtErrorCategory* category;
    int32_t value;
    uint64_t code;
  };
  const Case cases[] = {
      {alloc, 8, (id << 32) | 8u},
      {alloc, 0, id << 32},
      {alloc, -1, (id << 32) | 0xFFFFFFFFu},
      {alloc, static_cast<int32_t>(0x887A0005u), (id << 32) | 0x887A0005u},
      {nullptr, 5, 5u},
  };
  for (const Case& test : cases) {
    KtErrorReport report(test.category, test.value, __FILE__, __LINE__, __func__);
    EXPECT_EQ(report.GetCode(), test.code) << test.value;
  }
}

TEST(ErrorReportTest, ConstructorKeepsTheSiteAndStartsWithoutTexts) {
  KtErrorReport report(KtErrorCategoryCreateWindow(), 3, "window.cpp", 42, "CreateGameWindow");
  EXPECT_EQ(report.category(), KtErrorCategoryCreateWindow());
  EXPECT_EQ(report.error_value(), 3);
  EXPECT_STREQ(report.source_file(), "window.cpp");
  EXPECT_EQ(report.line(), 42);
  EXPECT_STREQ(report.function(), "CreateGameWindow");
  EXPECT_EQ(report.message(), nullptr);
  EXPECT_EQ(report.detail(), nullptr);
}

TEST(ErrorReportTest, TextsOfEveryLengthAreFormattedWhole) {
  // Around each buffer size the text must leave one spare byte; 2047 and 4095
  // characters take the next size.
  for (size_t length : {1u, 2046u, 2047u, 2048u, 3000u, 4095u, 10000u}) {
    SCOPED_TRACE(length);
    const std::string text(length, 'm');
    KtErrorReport report(KtErrorCategoryVirtualAlloc(), 8, __FILE__, __LINE__, __func__);
    report.SetMessage("%s", text.c_str());
    report.SetDetail("<%s>", text.c_str());
    ASSERT_NE(report.message(), nullptr);
    ASSERT_NE(report.detail(), nullptr);
    EXPECT_EQ(std::string(report.message()), text);
    EXPECT_EQ(std::string(report.detail()), "<" + text + ">");
  }
}

TEST(ErrorReportTest, SettingAgainReplacesTheText) {
  KtErrorReport report(KtErrorCategoryVirtualAlloc(), 8, __FILE__, __LINE__, __func__);
  report.SetMessage("Failed to Memory Allocate.");
  report.SetMessage("second %d", 2);
  report.SetDetail("%s failed. [hr=%x]", KtErrorCategoryVirtualAlloc()->name, 8);
  EXPECT_STREQ(report.message(), "second 2");
  EXPECT_STREQ(report.detail(), "VirtualAlloc() failed. [hr=8]");
}

TEST(ErrorReportTest, EmptyAndUnencodableResultsEndAsEmptyTexts) {
  KtErrorReport report(KtErrorCategoryVirtualAlloc(), 8, __FILE__, __LINE__, __func__);
  report.SetMessage("%s", "");
  report.SetDetail("%s", "");
  ASSERT_NE(report.message(), nullptr);
  ASSERT_NE(report.detail(), nullptr);
  EXPECT_STREQ(report.message(), "");
  EXPECT_STREQ(report.detail(), "");

  // A lone surrogate cannot be encoded: vsnprintf fails instead of growing.
  report.SetMessage("%ls", L"\xD800");
  ASSERT_NE(report.message(), nullptr);
  EXPECT_STREQ(report.message(), "");
}

KtErrorReport* g_raised = nullptr;
int g_raise_count = 0;
void RecordingHandler(KtErrorReport* report) {
  g_raised = report;
  ++g_raise_count;
}

TEST(ErrorReportTest, RaiseHandsTheRecordToTheInstalledHandler) {
  ASSERT_EQ(KtGetFatalErrorHandler(), &FatalErrorHandler);
  g_raised = nullptr;
  g_raise_count = 0;
  KtSetFatalErrorHandler(&RecordingHandler);
  KtErrorReport report(KtErrorCategoryCreateWindow(), 0, __FILE__, __LINE__, __func__);
  report.Raise();
  EXPECT_EQ(g_raised, &report);
  EXPECT_EQ(g_raise_count, 1);

  // Without a handler a report goes nowhere.
  KtSetFatalErrorHandler(nullptr);
  report.Raise();
  EXPECT_EQ(g_raise_count, 1);
  KtSetFatalErrorHandler(&FatalErrorHandler);
}

// Drawing code brackets its work with profile scopes, which record nothing in
// this build: no log line at any level and no fatal report, nested or with an
// end more than begins.
TEST(ErrorReportTest, ProfileScopesRecordNothing) {
  g_raised = nullptr;
  g_raise_count = 0;
  KtSetFatalErrorHandler(&RecordingHandler);
  const std::string log = q7test::CaptureLog(KtLogLevel::kDebug, [] {
    ProfileScopeBegin("GameFlash::Draw3D", 0xFF00FFFF, 0);
    ProfileScopeBegin("GameFontSprite::Draw", 0xFFFF00FFu, ~uint64_t{0});
    ProfileScopeEnd();
    ProfileScopeEnd();
    ProfileScopeEnd();
  });
  EXPECT_EQ(log, "");
  EXPECT_EQ(g_raised, nullptr);
  EXPECT_EQ(g_raise_count, 0);
  KtSetFatalErrorHandler(&FatalErrorHandler);
}

std::string Hex16(uint64_t code) {
  char text[17];
  std::snprintf(text, sizeof(text), "%016" PRIx64, code);
  return text;
}

class FatalErrorDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { ::testing::FLAGS_gtest_death_test_style = "threadsafe"; }
};

TEST_F(FatalErrorDeathTest, RaiseShowsTheCodeAndMessageAndExitsWithOne) {
  const uint64_t code = (uint64_t{KtStringHash("VirtualAlloc()")} << 32) | 8u;
  const std::string expected =
      "\\[Fatal Error Message\\]\nFatal Error : code=" + Hex16(code) + "\nmess : Failed to Memory Allocate\\.\n";
  EXPECT_EXIT(
      {
        KtErrorReport report(KtErrorCategoryVirtualAlloc(), 8, __FILE__, __LINE__, __func__);
        report.SetMessage("Failed to Memory Allocate.");
        report.SetDetail("%s failed. [hr=%x]", KtErrorCategoryVirtualAlloc()->name, 8);
        report.Raise();
      },
      ::testing::ExitedWithCode(1), expected);
}

TEST_F(FatalErrorDeathTest, NoMessageShowsAnEmptyLine) {
  const uint64_t code = uint64_t{KtStringHash("CreateWindow()")} << 32;
  EXPECT_EXIT(
      {
        KtErrorReport report(KtErrorCategoryCreateWindow(), 0, __FILE__, __LINE__, __func__);
        ShowFatalErrorBox(&report);
      },
      ::testing::ExitedWithCode(1), "Fatal Error : code=" + Hex16(code) + "\nmess : \n");
}

TEST_F(FatalErrorDeathTest, BoxTextIsCutAt2047Bytes) {
  // "Fatal Error : code=" (19) + 16 digits + "\nmess : " (8) leaves 2004 bytes of message.
  EXPECT_EXIT(
      {
        KtErrorReport report(KtErrorCategoryVirtualAlloc(), 8, __FILE__, __LINE__, __func__);
        const std::string long_text(3000, 'x');
        report.SetMessage("%s", long_text.c_str());
        report.Raise();
      },
      ::testing::ExitedWithCode(1), "\nmess : x{2004}\n");
}

}  // namespace
