#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/data/handler.h"

namespace {

using data::Handler;

int callThrough(const std::function<int(int)>& f) { return f ? f(1) : -1; }

TEST(Handler, UsedAsAStdFunction) {
  Handler<int(int)> h;
  EXPECT_FALSE(h);
  EXPECT_TRUE(h == nullptr);
  EXPECT_THROW(h(1), std::bad_function_call);
  EXPECT_EQ(callThrough(h), -1) << "an unset handler passes on as an empty function";

  int base = 10;
  h = [&base](int x) { return base + x; };
  ASSERT_TRUE(h);
  EXPECT_EQ(h(2), 12);
  EXPECT_EQ(callThrough(h), 11);

  // A copy is its own: replacing one leaves the other.
  Handler<int(int)> copy = h;
  h = [](int x) { return -x; };
  EXPECT_EQ(copy(2), 12);
  EXPECT_EQ(h(2), -2);

  // Wrapping the handler it replaces, as forms chain their own behaviour onto a control's.
  h = [before = h](int x) { return before(x) * 10; };
  EXPECT_EQ(h(3), -30);

  h = std::function<int(int)>();
  EXPECT_FALSE(h) << "an empty function leaves it unset";
  copy = nullptr;
  EXPECT_FALSE(copy);
  Handler<int(int)> moved = [](int x) { return x; };
  Handler<int(int)> to = std::move(moved);
  EXPECT_EQ(to(5), 5);
}

}  // namespace
