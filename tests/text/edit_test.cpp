#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "tests/support/process.hpp"
#include "text/pointedit/edit.hpp"

namespace {

// The edit as it is worded: the first point divides the line, the first
// comma of the head goes while there is one, the first "3" of the tail
// becomes "+" while there is one.
std::string edited_stepwise(const std::string& line) {
  const std::size_t point = line.find('.');
  std::string head = point == std::string::npos ? "" : line.substr(0, point);
  std::string tail = point == std::string::npos ? line : line.substr(point + 1);
  for (std::size_t at; (at = head.find(',')) != std::string::npos;) head.erase(at, 1);
  for (std::size_t at; (at = tail.find('3')) != std::string::npos;) tail[at] = '+';
  return head + "." + tail;
}

// The same with every comma and every "3" handled at once, for long lines.
std::string edited_at_once(const std::string& line) {
  const std::size_t point = line.find('.');
  std::string head = point == std::string::npos ? "" : line.substr(0, point);
  std::string tail = point == std::string::npos ? line : line.substr(point + 1);
  std::erase(head, ',');
  std::replace(tail.begin(), tail.end(), '3', '+');
  return head + "." + tail;
}

using text::edit_detail::CommaPass;

// The edit with each form of the comma removal that runs here, all in this
// one build: the scalar one always, the SIMD ones where they are built.
class PointEdit : public ::testing::TestWithParam<CommaPass> {
 protected:
  void SetUp() override {
    if (!text::edit_detail::runs_here(GetParam())) GTEST_SKIP() << "not built, or not on this processor";
  }
  // The edited line as it is written: head, point, tail. The head stands at
  // the line's start and the tail where it was read.
  static std::string edited(std::string line) {
    const text::EditedLine r = text::edit_detail::point_edit_by(GetParam(), line.data(), line.size());
    const std::size_t point = line.find('.');
    EXPECT_EQ(r.head.data(), line.data());
    EXPECT_EQ(r.tail.data(), line.data() + (point == std::string::npos ? 0 : point + 1));
    EXPECT_EQ(r.tail.size(), point == std::string::npos ? line.size() : line.size() - point - 1);
    return std::string(r.head) + "." + std::string(r.tail);
  }
};

TEST_P(PointEdit, SmallLines) {
  for (const std::string& line : std::initializer_list<std::string>{"", ".", "..", ",", "3", ",.3", "3.,", "1,234.5363", "a,b,c.3,3", "3,3.3,3", "1.2.3",
                                 "12,3.", ".,3,", "3,3", "abc", ",,,.", " , . 3 ", std::string("\0,\0.\0" "3\0", 8)}) {
    EXPECT_EQ(edited(line), edited_stepwise(line)) << testsupport::shown(line);
  }
}

// Lines of every length around the block sizes, with few or many commas,
// points and 3s, the point early, late or missing: the loops that go a block
// at a time must agree with the stepwise edit at every boundary.
TEST_P(PointEdit, AgreesWithTheStepwiseEditAtEveryLength) {
  std::mt19937 gen(11);
  const std::string alphabet[] = {"ab,3", "abcdefgh,3", std::string(30, 'x') + ",3", ",", "3", ",3"};
  for (std::size_t n = 0; n <= 300; ++n) {
    for (const std::string& letters : alphabet) {
      for (int where = 0; where < 4; ++where) {
        std::string line(n, ' ');
        for (char& c : line) c = letters[gen() % letters.size()];
        // where: 0 no point, 1 a point at a random place, 2 at the end, 3 several.
        if (n > 0 && where == 1) line[gen() % n] = '.';
        if (n > 0 && where == 2) line[n - 1] = '.';
        if (n > 0 && where == 3) {
          for (int k = 0; k < 3; ++k) line[gen() % n] = '.';
        }
        ASSERT_EQ(edited(line), edited_stepwise(line)) << testsupport::shown(line);
      }
    }
  }
}

TEST_P(PointEdit, EveryByteValueGoesThrough) {
  std::string line;
  for (int round = 0; round < 3; ++round) {
    for (int c = 0; c < 256; ++c) line += static_cast<char>(c);
  }
  EXPECT_EQ(edited(line), edited_stepwise(line));
  EXPECT_EQ(edited(line.substr(47)), edited_stepwise(line.substr(47)));  // no point before the tail's 3s
}

TEST_P(PointEdit, LongLines) {
  std::mt19937 gen(5);
  std::string line(3 * 1024 * 1024 + 5, ' ');
  for (char& c : line) c = ",3.x"[gen() % 4 == 0 ? gen() % 3 : 3];
  line[line.find('.')] = 'x';
  line[line.size() / 2] = '.';
  EXPECT_TRUE(edited(line) == edited_at_once(line));
  // Without a point the whole line is the tail.
  line.erase(std::remove(line.begin(), line.end(), '.'), line.end());
  std::string plus = line;
  std::replace(plus.begin(), plus.end(), '3', '+');
  EXPECT_TRUE(edited(line) == "." + plus);
}

INSTANTIATE_TEST_SUITE_P(Forms, PointEdit, ::testing::Values(CommaPass::scalar, CommaPass::sse2, CommaPass::ssse3, CommaPass::simd128),
                         [](const auto& info) {
                           switch (info.param) {
                             case CommaPass::scalar: return std::string("Scalar");
                             case CommaPass::sse2: return std::string("Sse2");
                             case CommaPass::ssse3: return std::string("Ssse3");
                             case CommaPass::simd128: return std::string("Simd128");
                           }
                           return std::string("Unknown");
                         });

// A program's edit takes the fastest form that runs here.
TEST(PointEditForm, TheFastestThatRunsHere) {
  using text::edit_detail::fastest_comma_pass;
  using text::edit_detail::runs_here;
  const CommaPass form = fastest_comma_pass();
  EXPECT_TRUE(runs_here(form));
  const CommaPass expect = runs_here(CommaPass::simd128) ? CommaPass::simd128
                           : runs_here(CommaPass::ssse3) ? CommaPass::ssse3
                           : runs_here(CommaPass::sse2) ? CommaPass::sse2
                                                        : CommaPass::scalar;
  EXPECT_EQ(form, expect);
  std::string line = "1,234.5363";
  const text::EditedLine r = text::point_edit(line);
  EXPECT_EQ(std::string(r.head) + "." + std::string(r.tail), "1234.5+6+");
}

// The 3-to-+ pass of this build (blocks of 64 bytes: SIMD128's bitselect on
// WebAssembly, the compiler's own vectors elsewhere) against the bytewise
// one, at every length up to a few blocks and every offset from a 64-byte
// boundary, with bytes of every value and the bytes around it untouched.
TEST(PlusInPlace, AgreesWithTheBytewiseForm) {
  std::mt19937 gen(41);
  constexpr std::size_t kGuard = 64;
  std::vector<char> storage(4 * 64 + 3 * kGuard + 64);
  const auto base = reinterpret_cast<std::uintptr_t>(storage.data());
  char* aligned = storage.data() + (64 - base % 64) % 64 + kGuard;
  for (std::size_t n = 0; n <= 4 * 64; ++n) {
    for (std::size_t offset = 0; offset < 64; offset += n < 70 ? 1 : 13) {
      std::vector<char> want(n + 2 * kGuard);
      for (char& c : want) c = gen() % 4 == 0 ? '3' : static_cast<char>(gen() % 256);
      char* p = aligned + offset;
      std::copy(want.begin(), want.end(), p - kGuard);
      text::edit_detail::plus_in_place_scalar(want.data() + kGuard, n);
      text::edit_detail::plus_in_place(p, n);
      ASSERT_TRUE(std::equal(want.begin(), want.end(), p - kGuard)) << "n " << n << " offset " << offset;
    }
  }
}

}  // namespace
