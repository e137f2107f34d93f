#include <gtest/gtest.h>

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

std::string matrixabc() { return program("matrixabc"); }

Finished run_with(const std::vector<int>& draws) { return testsupport::run_scripted("matrixabc", draws); }

std::string text(const char* caption, const Matrix& m) {
  std::string s = std::string(caption) + "\r\n";
  for (const auto& row : m) {
    for (const int v : row) s += std::to_string(v) + "  ";
    s += "\r\n";
  }
  return s;
}

Matrix c_of(const Matrix& a, const Matrix& b) {
  Matrix c(5, std::vector<int>(5));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) c[i][j] = a[i][0] + b[0][j];
  return c;
}

// A row line: integers, each written plainly and followed by two blanks.
std::optional<std::vector<int>> parse_row(const std::string& line) {
  std::vector<int> values;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t start = at;
    if (line[at] == '-') ++at;
    const std::size_t digits = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
    if (at == digits || at - digits > 3) return std::nullopt;
    if (line[digits] == '0' && at - digits > 1) return std::nullopt;  // no leading zeros
    if (line.compare(at, 2, "  ") != 0) return std::nullopt;
    values.push_back(std::stoi(line.substr(start, at - start)));
    at += 2;
  }
  return values;
}

// The three matrices of an output, after checking its layout line by line.
struct Printed {
  Matrix a, b, c;
};

std::optional<Printed> parse(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < out.size()) {
    const std::size_t end = out.find("\r\n", at);
    if (end == std::string::npos) return std::nullopt;  // the output ends with its line break
    lines.push_back(out.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() != 18) return std::nullopt;
  Printed p;
  Matrix* parts[] = {&p.a, &p.b, &p.c};
  const char* captions[] = {"Matrica A:", "Matrica B:", "Matrica C:"};
  for (int m = 0; m < 3; ++m) {
    if (lines[6 * m] != captions[m]) return std::nullopt;
    for (int i = 1; i <= 5; ++i) {
      const auto row = parse_row(lines[6 * m + i]);
      if (!row || row->size() != 5 || lines[6 * m + i].find('\n') != std::string::npos) return std::nullopt;
      parts[m]->push_back(*row);
    }
  }
  return p;
}

TEST(MatrixabcScripted, KnownSequence) {
  // The draws 0, 1, ..., 19 over and over: A takes the even ones, B the odd ones.
  std::vector<int> draws;
  for (int k = 0; k < 20; ++k) draws.push_back(k);
  const Finished f = run_with(draws);
  EXPECT_EQ(f.out,
            "Matrica A:\r\n"
            "10  8  6  4  2  \r\n"
            "0  -2  -4  -6  -8  \r\n"
            "10  8  6  4  2  \r\n"
            "0  -2  -4  -6  -8  \r\n"
            "10  8  6  4  2  \r\n"
            "Matrica B:\r\n"
            "9  7  5  3  1  \r\n"
            "-1  -3  -5  -7  -9  \r\n"
            "9  7  5  3  1  \r\n"
            "-1  -3  -5  -7  -9  \r\n"
            "9  7  5  3  1  \r\n"
            "Matrica C:\r\n"
            "19  17  15  13  11  \r\n"
            "9  7  5  3  1  \r\n"
            "19  17  15  13  11  \r\n"
            "9  7  5  3  1  \r\n"
            "19  17  15  13  11  \r\n");
  EXPECT_EQ(f.status, 0);
}

// Draw k alone is 19 (the element -9), every other draw 10 (the element 0):
// it lands in A[i][j] for even k and in B[i][j] for odd k, with element
// number k div 2 in row order.
TEST(MatrixabcScripted, EachDrawLandsInItsElement) {
  for (int k = 0; k < 50; ++k) {
    SCOPED_TRACE("draw " + std::to_string(k));
    std::vector<int> draws(50, 10);
    draws[k] = 19;
    Matrix a(5, std::vector<int>(5, 0));
    Matrix b = a;
    (k % 2 == 0 ? a : b)[k / 2 / 5][k / 2 % 5] = -9;
    const Finished f = run_with(draws);
    EXPECT_EQ(f.out, text("Matrica A:", a) + text("Matrica B:", b) + text("Matrica C:", c_of(a, b)));
    EXPECT_EQ(f.status, 0);
  }
}

TEST(MatrixabcScripted, OnlyFiftyDrawsAreTaken) {
  // A fifty-first draw of 0 would be an element 10 somewhere; it is never taken.
  std::vector<int> draws(50, 10);
  draws.push_back(0);
  const Matrix zero(5, std::vector<int>(5, 0));
  const Finished f = run_with(draws);
  EXPECT_EQ(f.out, text("Matrica A:", zero) + text("Matrica B:", zero) + text("Matrica C:", zero));
}

TEST(MatrixabcScripted, ExtremeDraws) {
  // 0 gives 10 and 19 gives -9: C then spans 20 down to -18.
  const Matrix ten(5, std::vector<int>(5, 10));
  const Matrix low(5, std::vector<int>(5, -9));
  Finished f = run_with({0});
  EXPECT_EQ(f.out, text("Matrica A:", ten) + text("Matrica B:", ten) + text("Matrica C:", c_of(ten, ten)));
  f = run_with({19});
  EXPECT_EQ(f.out, text("Matrica A:", low) + text("Matrica B:", low) + text("Matrica C:", c_of(low, low)));
  EXPECT_NE(f.out.find("-18  -18  -18  -18  -18  \r\n"), std::string::npos);
}

// On a terminal every write statement reaches the screen as it ends; the
// generator's marks show the seeding first, then all fifty draws below 20,
// and only then the first caption.
TEST(MatrixabcScripted, SeedsThenDrawsEverythingBeforeWriting) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  const Finished f = testsupport::marked_terminal_run("matrixabc", 10);
  std::string marks = "<seed>";
  for (int k = 0; k < 50; ++k) marks += "<20>";
  const Matrix zero(5, std::vector<int>(5, 0));
  EXPECT_EQ(f.out, marks + text("Matrica A:", zero) + text("Matrica B:", zero) + text("Matrica C:", zero));
  EXPECT_EQ(f.status, 0);
}

TEST(Matrixabc, RealRunsHaveTheLayoutAndTheirOwnValues) {
  std::set<std::string> outputs;
  std::set<int> seen;
  for (int run_number = 0; run_number < 20; ++run_number) {
    const Finished f = run(matrixabc(), "");
    ASSERT_EQ(f.status, 0);
    const auto p = parse(f.out);
    ASSERT_TRUE(p.has_value()) << testsupport::shown(f.out);
    for (const Matrix* m : {&p->a, &p->b}) {
      for (const auto& row : *m) {
        for (const int v : row) {
          ASSERT_GE(v, -9);
          ASSERT_LE(v, 10);
          seen.insert(v);
        }
      }
    }
    EXPECT_EQ(p->c, c_of(p->a, p->b));
    outputs.insert(f.out);
  }
  EXPECT_EQ(outputs.size(), 20U);  // 50 draws each: no two runs alike
  EXPECT_EQ(seen.size(), 20U);     // 1000 draws: all twenty values, -9 and 10 among them
}

TEST(Matrixabc, OnATerminalAndToAFile) {
  SKIP_UNLESS_THE_TERMINAL_SHOWS_THE_BYTES();
  testsupport::Terminal t(matrixabc());
  const Finished on_terminal = t.finish();
  EXPECT_EQ(on_terminal.status, 0);
  EXPECT_TRUE(parse(on_terminal.out).has_value()) << testsupport::shown(on_terminal.out);
  const Finished to_file = run(matrixabc(), "", Launch{.sink = Sink::File});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_TRUE(parse(to_file.out).has_value()) << testsupport::shown(to_file.out);
}

}  // namespace
