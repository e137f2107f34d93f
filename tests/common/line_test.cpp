// The programs' Line: value semantics on the heap and in a region of its
// own, growth that keeps the bytes, and the memory of a long line given
// back past its bytes.

#include "common/line.hpp"
#include "common/line_access.hpp"
#include "common/platform.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>


namespace {

using rt::Line;
using Access = rt::detail::LineAccess;
using rt::platform::kLargePage;

// n bytes that differ from their neighbours, so a byte out of place shows.
std::string pattern(std::size_t n, std::size_t seed = 0) {
  std::string s(n, ' ');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i + seed) * 131 % 251);
  return s;
}

bool same(const Line& line, const std::string& bytes) { return line.view() == bytes; }

// A short line, one just under a large page, and long ones.
class LineOf : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LineOf, ACopyNeverChangesWithTheOriginal) {
  const std::string bytes = pattern(GetParam());
  Line original(bytes);
  Line copy = original;
  Line assigned;
  assigned = original;
  ASSERT_TRUE(same(copy, bytes));
  ASSERT_TRUE(same(assigned, bytes));
  original.data()[0] = '!';
  original.resize(original.size() / 2);
  original.append("tail");
  EXPECT_TRUE(same(copy, bytes));
  EXPECT_TRUE(same(assigned, bytes));
  copy.resize(0);
  EXPECT_TRUE(same(assigned, bytes));
  const Line& itself = assigned;
  assigned = itself;  // nothing changes
  EXPECT_TRUE(same(assigned, bytes));
}

TEST_P(LineOf, AMoveTakesTheBytesAndLeavesAnEmptyLine) {
  const std::string bytes = pattern(GetParam());
  Line from(bytes);
  const char* at = from.data();
  Line to = std::move(from);
  EXPECT_EQ(to.data(), at);
  EXPECT_TRUE(same(to, bytes));
  EXPECT_TRUE(from.empty());
  EXPECT_NE(from.data(), nullptr);
  Line other("x");
  other = std::move(to);
  EXPECT_TRUE(same(other, bytes));
  from.append("again");  // a moved-from line is an empty line
  EXPECT_EQ(from.view(), "again");
}

TEST_P(LineOf, ResizeKeepsTheBytesAndZeroesNewOnes) {
  const std::size_t n = GetParam();
  const std::string bytes = pattern(n);
  Line line(bytes);
  line.resize(n + 3 * kLargePage + 5);
  ASSERT_EQ(line.size(), n + 3 * kLargePage + 5);
  EXPECT_EQ(line.view().substr(0, n), bytes);
  EXPECT_EQ(line.view().substr(n), std::string(3 * kLargePage + 5, '\0'));
  line.resize(n / 3);
  EXPECT_EQ(line.view(), bytes.substr(0, n / 3));
}

// Taken back, the bytes stay in the line's memory; grown again within it,
// the line has zeros there, not what it held before.
TEST_P(LineOf, ResizeZeroesBytesItTookBack) {
  const std::size_t n = GetParam();
  const std::string bytes = pattern(n, 1);
  Line line(bytes);
  line.resize(n / 3);
  line.resize(n);
  EXPECT_TRUE(same(line, bytes.substr(0, n / 3) + std::string(n - n / 3, '\0')));
}

TEST_P(LineOf, AppendedPiecesFollowInOrder) {
  std::string want;
  Line line;
  for (std::size_t k = 0; want.size() < GetParam(); ++k) {
    const std::string piece = pattern(1 + k * 977 % 70000, k);
    line.append(piece);
    want += piece;
  }
  EXPECT_TRUE(same(line, want));
}

INSTANTIATE_TEST_SUITE_P(Sizes, LineOf, ::testing::Values(0, 1, 100, kLargePage - 1, kLargePage, 3 * kLargePage + 17));

// The reading's forms: room made by doubling on the heap, by the platform's
// step in a region, or exactly; bytes written past the size taken in, and
// the memory past the bytes given back.
TEST(Line, RoomGrowsInStepsOrExactly) {
  Line line;
  ASSERT_TRUE(Access::make_room(line, 10));
  std::size_t capacity = Access::capacity(line);
  EXPECT_GE(capacity, 10u);
  // Up to 64 large pages: a dozen steps where a region doubles, some forty
  // where it grows by an eighth.
  while (capacity < 64 * kLargePage) {
    ASSERT_TRUE(Access::make_room(line, capacity - line.size() + 1));
    const std::size_t grown = Access::capacity(line);
    if (capacity < kLargePage) {
      EXPECT_GE(grown, 2 * capacity);
    } else {
      // One step, rounded up to whole large pages.
      const std::size_t step = rt::platform::region_growth(capacity);
      EXPECT_GE(grown, capacity + step);
      EXPECT_LT(grown, capacity + step + kLargePage);
      EXPECT_EQ(grown % kLargePage, 0u);
    }
    capacity = grown;
  }
  // A need past one step is met at once.
  ASSERT_TRUE(Access::make_room(line, 3 * capacity));
  EXPECT_GE(Access::capacity(line), 3 * capacity);
  Line exact;
  ASSERT_TRUE(Access::reserve(exact, 3 * kLargePage + 1));
  EXPECT_EQ(Access::capacity(exact), 4 * kLargePage);  // whole large pages
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(exact.data()) % kLargePage, 0u);
  ASSERT_TRUE(Access::reserve(exact, 100));  // never less
  EXPECT_EQ(Access::capacity(exact), 4 * kLargePage);
}

TEST(Line, BytesWrittenPastTheSizeJoinIt) {
  Line line("head ");
  ASSERT_TRUE(Access::make_room(line, 4));
  std::memcpy(line.data() + line.size(), "tail", 4);
  Access::set_size(line, line.size() + 4);
  EXPECT_EQ(line.view(), "head tail");
  EXPECT_TRUE(Access::try_append(line, "!"));
  EXPECT_EQ(line.view(), "head tail!");
}

TEST(Line, ALongLineGivesBackWhatLiesPastItsBytes) {
  const std::string bytes = pattern(5 * kLargePage + 3);
  Line line(bytes);
  ASSERT_TRUE(Access::make_room(line, 40 * kLargePage));
  EXPECT_GE(Access::capacity(line), 45 * kLargePage);
  Access::release_spare(line);
  EXPECT_EQ(Access::capacity(line), 6 * kLargePage);
  EXPECT_TRUE(same(line, bytes));
  line.append("more");  // and grows again from there
  EXPECT_EQ(line.view(), bytes + "more");
  line.resize(0);
  Access::release_spare(line);
  EXPECT_EQ(Access::capacity(line), 0u);
  EXPECT_TRUE(line.empty());
  line.append("x");
  EXPECT_EQ(line.view(), "x");
  // A short line keeps what it has.
  Line small("abc");
  const std::size_t before = Access::capacity(small);
  Access::release_spare(small);
  EXPECT_EQ(Access::capacity(small), before);
}

TEST(Line, ComparesByItsBytes) {
  EXPECT_TRUE(Line("abc") == Line("abc"));
  EXPECT_FALSE(Line("abc") == Line("abd"));
  EXPECT_TRUE(Line("abc") == std::string_view("abc"));
  EXPECT_TRUE(std::string("ab") != Line("abc"));
  EXPECT_TRUE(Line() == std::string_view());
  EXPECT_EQ(Line(std::string_view("a\0b", 3)).size(), 3u);
}

}  // namespace
