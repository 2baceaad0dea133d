// The made-on-first-use base: one object until Destroy, Peek never makes it.
#include "kernel/lazy_singleton.h"

#include <gtest/gtest.h>

namespace {

class Counted : public KtLazySingleton<Counted> {
 public:
  static constexpr const char* kSingletonName = "Counted";
  static inline int made = 0;

 private:
  friend class KtLazySingleton<Counted>;
  Counted() { ++made; }
};

TEST(KtLazySingleton, MadeOnceOnFirstUseAndFreedByDestroy) {
  Counted::made = 0;
  EXPECT_EQ(Counted::Peek(), nullptr);
  Counted* first = Counted::GetInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Counted::GetInstance(), first);
  EXPECT_EQ(Counted::Peek(), first);
  EXPECT_EQ(Counted::made, 1);
  Counted::Destroy();
  EXPECT_EQ(Counted::Peek(), nullptr);
  Counted::Destroy();  // nothing left: still fine
  ASSERT_NE(Counted::GetInstance(), nullptr);
  EXPECT_EQ(Counted::made, 2);
  Counted::Destroy();
}

}  // namespace
