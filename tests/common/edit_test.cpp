#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <random>
#include <string>

#include "tests/support/process.hpp"
#include "text/bitdecode/decode.hpp"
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

std::string edited(std::string line) {
  text::point_edit(line);
  return line;
}

TEST(PointEdit, SmallLines) {
  for (const std::string& line : std::initializer_list<std::string>{"", ".", "..", ",", "3", ",.3", "3.,", "1,234.5363", "a,b,c.3,3", "3,3.3,3", "1.2.3",
                                 "12,3.", ".,3,", "3,3", "abc", ",,,.", " , . 3 ", std::string("\0,\0.\0" "3\0", 8)}) {
    EXPECT_EQ(edited(line), edited_stepwise(line)) << testsupport::shown(line);
  }
}

// Lines of every length around the block sizes, with few or many commas,
// points and 3s, the point early, late or missing: the loops that go a block
// at a time must agree with the stepwise edit at every boundary.
TEST(PointEdit, AgreesWithTheStepwiseEditAtEveryLength) {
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

TEST(PointEdit, EveryByteValueGoesThrough) {
  std::string line;
  for (int round = 0; round < 3; ++round) {
    for (int c = 0; c < 256; ++c) line += static_cast<char>(c);
  }
  EXPECT_EQ(edited(line), edited_stepwise(line));
  EXPECT_EQ(edited(line.substr(47)), edited_stepwise(line.substr(47)));  // no point before the tail's 3s
}

TEST(PointEdit, LongLinesStayInTheirPlace) {
  std::mt19937 gen(5);
  std::string line(3 * 1024 * 1024 + 5, ' ');
  for (char& c : line) c = ",3.x"[gen() % 4 == 0 ? gen() % 3 : 3];
  line[line.find('.')] = 'x';
  line[line.size() / 2] = '.';
  EXPECT_TRUE(edited(line) == edited_at_once(line));
  // Without a point every byte moves one place on, under its own "3"s.
  line.erase(std::remove(line.begin(), line.end(), '.'), line.end());
  std::string plus = line;
  std::replace(plus.begin(), plus.end(), '3', '+');
  EXPECT_TRUE(edited(line) == "." + plus);
}

std::string decoded(std::string_view answer) {
  text::Symbols symbols{};
  const std::size_t count = text::decode_symbols(answer, symbols);
  std::string out;
  for (std::size_t k = 0; k < count; ++k) out += symbols[k] ? '1' : '0';
  return out;
}

TEST(DecodeSymbols, TableAndShortAnswers) {
  EXPECT_EQ(decoded("1011001110"), "1000100001");
  EXPECT_EQ(decoded("0000000000"), "0101010101");
  EXPECT_EQ(decoded("0101010101"), "0011001100");
  EXPECT_EQ(decoded("2a0x000000"), "1100101010");
  EXPECT_EQ(decoded("1010101010xyz"), "1001100110");
  EXPECT_EQ(decoded(""), "");
  EXPECT_EQ(decoded("0"), "0");
  EXPECT_EQ(decoded("101"), "100");
  EXPECT_EQ(decoded(std::string_view("\0" "0", 2)), "10");
}

// Only the characters the view holds are looked at, even where more
// follow in memory.
TEST(DecodeSymbols, LooksAtNothingPastTheAnswer) {
  const std::string all = "1000000000";
  EXPECT_EQ(decoded(std::string_view(all).substr(0, 4)), "1010");
}

}  // namespace
