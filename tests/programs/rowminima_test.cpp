#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/codes.hpp"
#include "tests/support/process.hpp"
#include "tests/support/scripted.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Sink;

using Matrix = std::vector<std::vector<int>>;

std::string rowminima() { return program("rowminima"); }

Finished run_with(const std::vector<int>& draws) { return testsupport::run_scripted("rowminima", draws); }

// The whole output for a matrix and the minima line.
std::string text(const Matrix& m, const std::string& minima) {
  std::string s = "Ishodnaja matrica";
  for (const auto& row : m) {
    s += "\r\n";
    for (const int v : row) s += std::to_string(v) + "  ";
  }
  return s + "Resultirujushaja matrica\r\n\r\n" + minima;
}

Matrix filled(int value) { return Matrix(10, std::vector<int>(10, value)); }

std::optional<std::vector<int>> parse_numbers(const std::string& line, const std::string& gap) {
  std::vector<int> values;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at == start || at - start > 2 || (line[start] == '0' && at - start > 1)) return std::nullopt;
    if (line.compare(at, gap.size(), gap) != 0) return std::nullopt;
    values.push_back(std::stoi(line.substr(start, at - start)));
    at += gap.size();
  }
  return values;
}

struct Printed {
  Matrix m;
  std::vector<int> minima;
};

// The matrix and the minima of an output, after checking its layout.
std::optional<Printed> parse(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  lines.push_back(out.substr(at));  // the last line has no line break
  const std::string caption = "Resultirujushaja matrica";
  if (lines.size() != 13 || lines[0] != "Ishodnaja matrica" || !lines[10].ends_with(caption) || !lines[11].empty()) {
    return std::nullopt;
  }
  lines[10].resize(lines[10].size() - caption.size());
  Printed p;
  for (int i = 1; i <= 10; ++i) {
    const auto row = parse_numbers(lines[i], "  ");
    if (!row || row->size() != 10) return std::nullopt;
    p.m.push_back(*row);
  }
  const auto minima = parse_numbers(lines[12], " ");
  if (!minima || minima->size() != 10) return std::nullopt;
  p.minima = *minima;
  return p;
}

TEST(RowminimaScripted, KnownSequence) {
  // The draws 99 down to 0: M[i][j] = 110 - 10i - j falls along each row, so
  // each row's triangle part ends at its smallest, the diagonal 110 - 11i;
  // the smaller values right of the diagonal do not count.
  std::vector<int> draws;
  for (int k = 99; k >= 0; --k) draws.push_back(k);
  const Finished f = run_with(draws);
  EXPECT_EQ(f.out,
            "Ishodnaja matrica\r\n"
            "99  98  97  96  95  94  93  92  91  90  \r\n"
            "89  88  87  86  85  84  83  82  81  80  \r\n"
            "79  78  77  76  75  74  73  72  71  70  \r\n"
            "69  68  67  66  65  64  63  62  61  60  \r\n"
            "59  58  57  56  55  54  53  52  51  50  \r\n"
            "49  48  47  46  45  44  43  42  41  40  \r\n"
            "39  38  37  36  35  34  33  32  31  30  \r\n"
            "29  28  27  26  25  24  23  22  21  20  \r\n"
            "19  18  17  16  15  14  13  12  11  10  \r\n"
            "9  8  7  6  5  4  3  2  1  0  Resultirujushaja matrica\r\n"
            "\r\n"
            "99 88 77 66 55 44 33 22 11 0 ");
  EXPECT_EQ(f.status, 0);
}

// Counting from 0, draw k alone is 0 and the others 1: the 0 stands in row
// 1 + k div 10, column 1 + k mod 10, and lowers the minimum of that row only
// when it is in the row's triangle part.
TEST(RowminimaScripted, EachDrawLandsInItsElement) {
  for (int k = 0; k < 100; ++k) {
    SCOPED_TRACE("draw " + std::to_string(k));
    std::vector<int> draws(100, 1);
    draws[k] = 0;
    Matrix m = filled(1);
    m[k / 10][k % 10] = 0;
    std::string minima;
    for (int i = 0; i < 10; ++i) minima += (i == k / 10 && k % 10 <= i) ? "0 " : "1 ";
    const Finished f = run_with(draws);
    EXPECT_EQ(f.out, text(m, minima));
    EXPECT_EQ(f.status, 0);
  }
}

struct Rows {
  const char* what;
  std::vector<int> draws;  // repeated to fill the matrix
  const char* minima;
};

void PrintTo(const Rows& r, std::ostream* os) { *os << r.what; }

class RowminimaMinima : public ::testing::TestWithParam<Rows> {};

TEST_P(RowminimaMinima, OverTheLowerTriangle) {
  const Rows& r = GetParam();
  std::vector<int> draws;
  while (draws.size() < 100) draws.insert(draws.end(), r.draws.begin(), r.draws.end());
  draws.resize(100);
  const Finished f = run_with(draws);
  const auto p = parse(f.out);
  ASSERT_TRUE(p.has_value()) << testsupport::shown(f.out);
  std::string minima;
  for (const int v : p->minima) minima += std::to_string(v) + " ";
  EXPECT_EQ(minima, r.minima);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowminimaMinima,
    ::testing::Values(
        // Every row 50, 0, 7, ...: row 1 sees only its 50.
        Rows{"zero right of the diagonal", {50, 0, 7, 7, 7, 7, 7, 7, 7, 7}, "50 0 0 0 0 0 0 0 0 0 "},
        // The smallest of each row at its end: only row 10 reaches it.
        Rows{"smallest in the last column", {60, 50, 40, 40, 40, 40, 40, 40, 40, 3}, "60 50 40 40 40 40 40 40 40 3 "},
        Rows{"the same value everywhere", {99}, "99 99 99 99 99 99 99 99 99 99 "},
        // Ties: the smallest occurring twice in a row is printed once.
        Rows{"ties", {5, 5, 9, 5, 9, 9, 9, 9, 9, 9}, "5 5 5 5 5 5 5 5 5 5 "}));

// On a terminal every write statement reaches the screen as it ends: the
// generator's marks show the seeding first and each draw below 100 only
// after the value before it was written.
TEST(RowminimaScripted, WritesEachValueBeforeTheNextDraw) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  const Finished f = testsupport::marked_terminal_run("rowminima", 5);
  std::string expected = "<seed>Ishodnaja matrica";
  for (int i = 0; i < 10; ++i) {
    expected += "\r\n";
    for (int j = 0; j < 10; ++j) expected += "<100>5  ";
  }
  expected += "Resultirujushaja matrica\r\n\r\n5 5 5 5 5 5 5 5 5 5 ";
  EXPECT_EQ(f.out, expected);
  EXPECT_EQ(f.status, 0);
}

TEST(Rowminima, RealRunsHaveTheLayoutAndTheirOwnValues) {
  std::set<std::string> outputs;
  std::set<int> seen;
  for (int run_number = 0; run_number < 20; ++run_number) {
    const Finished f = run(rowminima(), "");
    ASSERT_EQ(f.status, 0);
    const auto p = parse(f.out);
    ASSERT_TRUE(p.has_value()) << testsupport::shown(f.out);
    for (int i = 0; i < 10; ++i) {
      seen.insert(p->m[i].begin(), p->m[i].end());
      EXPECT_EQ(p->minima[i], *std::min_element(p->m[i].begin(), p->m[i].begin() + i + 1)) << "row " << i + 1;
    }
    outputs.insert(f.out);
  }
  EXPECT_EQ(outputs.size(), 20U);
  EXPECT_EQ(seen.size(), 100U);  // 2000 draws: every value from 0 to 99
}

TEST(Rowminima, OnATerminalAndToAFile) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  testsupport::Terminal t(rowminima());
  const Finished on_terminal = t.finish();
  EXPECT_EQ(on_terminal.status, 0);
  EXPECT_TRUE(parse(on_terminal.out).has_value()) << testsupport::shown(on_terminal.out);
  const Finished to_file = run(rowminima(), "", Launch{.sink = Sink::File});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_TRUE(parse(to_file.out).has_value()) << testsupport::shown(to_file.out);
}

}  // namespace
