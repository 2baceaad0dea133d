// The game's picture packages asked for as an entry of a loaded package (a
// package kept whole inside another, such as one speaker's name picture in a
// language's set): which requests give a handle, that the entry then loads
// from memory like any package, and that giving it back forgets it.
#include "adventure/adv_pictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/package_manager.h"
#include "support/package_fixture.h"
#include "support/resident_fixture.h"

namespace {

using q7test::Bytes;

constexpr const char* kSet = "flash/vodeza/ktcpack/chara_name_US.ktc";

// A package of one small file, as an entry of the set holds it.
Bytes InnerPackage(const std::string& text) {
  Bytes image;
  std::string error;
  EXPECT_TRUE(KtcWrite(q7test::KtcDir("", {q7test::KtcFile("name.txt", Bytes(text.begin(), text.end()))}),
                       KtcWriterOptions{}, &image, nullptr, &error))
      << error;
  return image;
}

class AdvPicturesEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resident.WritePackage(kSet, {q7test::KtcFile("chara_name_001.ktc", InnerPackage("Talvi")),
                                 q7test::KtcFile("chara_name_015.ktc", InnerPackage("Veska")),
                                 q7test::KtcFile("broken.ktc", Bytes(40, 0xAB))});
    ASSERT_TRUE(resident.Load({}));
    set = pictures.Request(kSet);
    ASSERT_GE(set, 0);
    ASSERT_TRUE(resident.Frames([&] { return pictures.GetState(set) != AdvPictures::kLoading; }));
    ASSERT_EQ(pictures.GetState(set), AdvPictures::kLoaded);
  }
  void TearDown() override {
    for (int32_t handle : given) pictures.Release(handle);
    pictures.Release(set);
  }
  int32_t Ask(int32_t package, const char* entry) {
    const int32_t handle = pictures.RequestEntry(package, entry);
    if (handle >= 0) given.push_back(handle);
    return handle;
  }

  q7test::ResidentData resident{"q7_adv_pictures"};
  AdvPictures& pictures = AdvPictures::Game();
  int32_t set = -1;
  std::vector<int32_t> given;
};

TEST_F(AdvPicturesEntryTest, AnEntryOfALoadedPackageLoadsFromMemoryAndNothingElseGivesAHandle) {
  struct Case {
    const char* what;
    int32_t package;  // -2: the loaded set
    const char* entry;
    bool handle;
  } const cases[] = {
      {"an entry of the set", -2, "chara_name_015.ktc", true},
      {"another entry", -2, "chara_name_001.ktc", true},
      {"an entry the set lacks", -2, "chara_name_099.ktc", false},
      {"no entry name", -2, nullptr, false},
      {"an empty entry name", -2, "", false},
      {"no package", -1, "chara_name_015.ktc", false},
      {"a handle never given", 31, "chara_name_015.ktc", false},
      {"past the table", 32, "chara_name_015.ktc", false},
      {"far past the table", 1 << 20, "chara_name_015.ktc", false},
  };
  for (const Case& c : cases) {
    const int32_t handle = Ask(c.package == -2 ? set : c.package, c.entry);
    EXPECT_EQ(handle >= 0, c.handle) << c.what;
    if (handle < 0) continue;
    EXPECT_NE(handle, set) << c.what;
    ASSERT_TRUE(resident.Frames([&] { return pictures.GetState(handle) != AdvPictures::kLoading; })) << c.what;
    EXPECT_EQ(pictures.GetState(handle), AdvPictures::kLoaded) << c.what;
  }
  // Each entry is a package of its own, named by where its bytes lie.
  ASSERT_EQ(given.size(), 2u);
  EXPECT_NE(given[0], given[1]);
}

TEST_F(AdvPicturesEntryTest, AnEntryThatIsNoPackageFailsAsAMissingPicture) {
  const int32_t handle = Ask(set, "broken.ktc");
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(resident.Frames([&] { return pictures.GetState(handle) != AdvPictures::kLoading; }));
  EXPECT_EQ(pictures.GetState(handle), AdvPictures::kMissing);
}

TEST_F(AdvPicturesEntryTest, NotWhileTheSetStillLoadsNorAfterItIsGiven) {
  // A set asked for this frame is still loading: no entry of it yet.
  const int32_t again = pictures.Request("flash/adv/ktcpack/chara_name_US.ktc");
  ASSERT_GE(again, 0);
  EXPECT_EQ(pictures.GetState(again), AdvPictures::kLoading);
  EXPECT_EQ(Ask(again, "chara_name_015.ktc"), -1);
  pictures.Release(again);

  // An entry given back is forgotten, and its handle names nothing.
  const int32_t handle = Ask(set, "chara_name_015.ktc");
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(resident.Frames([&] { return pictures.GetState(handle) == AdvPictures::kLoaded; }));
  const int32_t records = PackageManager::GetInstance()->GetRecordCount();
  pictures.Release(handle);
  given.clear();
  EXPECT_EQ(pictures.GetState(handle), AdvPictures::kMissing);
  EXPECT_EQ(Ask(handle, "chara_name_015.ktc"), -1);
  ASSERT_TRUE(resident.Frames([&] { return PackageManager::GetInstance()->GetRecordCount() < records; }));
  // The set itself given back: its old handle gives no entries.
  pictures.Release(set);
  EXPECT_EQ(Ask(set, "chara_name_015.ktc"), -1);
  set = -1;
}

}  // namespace
