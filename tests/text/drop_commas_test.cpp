// The SIMD comma removals (SSE2, and SSSE3 where it is built and the
// processor has it; SIMD128 on WebAssembly) against the scalar one they must equal, on generated
// heads of many lengths, at every offset from a 16-byte boundary, with
// commas from none to all and at the edges of its vectors and blocks. A form
// that is not built here (no SSE2, or RT_NO_SIMD for the whole build) is
// skipped; the scalar form is always built, and carries the edit's own tests
// (edit_test.cpp) beside the others.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "text/pointedit/edit.hpp"

#if defined(RT_NO_SIMD)
static_assert(TEXT_EDIT_SSE2 == 0 && TEXT_EDIT_SSSE3 == 0 && TEXT_EDIT_SIMD128 == 0, "RT_NO_SIMD must leave the SIMD forms out");
#endif

namespace {

using text::edit_detail::CommaPass;
using text::edit_detail::drop_commas_scalar;

// A SIMD form of the removal.
struct Form {
  const char* name;
  CommaPass pass;
  std::size_t drop(char* p, std::size_t n) const { return text::edit_detail::drop_commas(pass, p, n); }
};

void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

const Form kForms[] = {{"Sse2", CommaPass::sse2}, {"Ssse3", CommaPass::ssse3}, {"Simd128", CommaPass::simd128}};

// Bytes on both sides of the head, partly commas, that neither form may read
// into its result or write over.
constexpr std::size_t kGuard = 48;
constexpr std::size_t kAlign = 64;

char guard_byte(std::size_t i) { return i % 3 == 0 ? ',' : static_cast<char>('a' + i % 23); }

// One head laid out the same way for both forms, `offset` bytes past a
// 64-byte boundary with guards around it.
class Layout {
 public:
  explicit Layout(std::size_t capacity) : storage_(capacity + 2 * kGuard + 2 * kAlign) {}

  char* place(const std::string& head, std::size_t offset) {
    const auto address = reinterpret_cast<std::uintptr_t>(storage_.data());
    char* base = storage_.data() + (kAlign - address % kAlign) % kAlign;
    region_ = base + kGuard + offset;
    begin_ = region_ - kGuard;
    end_ = region_ + head.size() + kGuard;
    for (char* q = begin_; q < end_; ++q) *q = guard_byte(static_cast<std::size_t>(q - begin_));
    std::memcpy(region_, head.data(), head.size());
    return region_;
  }

  // The first guard byte changed, or -1.
  std::ptrdiff_t guard_hit(std::size_t n) const {
    for (const char* q = begin_; q < end_; ++q) {
      if (q == region_) q += n;
      if (q < end_ && *q != guard_byte(static_cast<std::size_t>(q - begin_))) return q - region_;
    }
    return -1;
  }

 private:
  std::vector<char> storage_;
  char* region_ = nullptr;
  char* begin_ = nullptr;
  char* end_ = nullptr;
};

// Runs both forms on `head` at each offset from first_offset to
// last_offset; the first
// disagreement fails the test with the case that shows it.
void expect_same(const Form& form, Layout& simd, Layout& scalar, const std::string& head, const std::string& pattern,
                 std::size_t first_offset, std::size_t last_offset) {
  const std::size_t n = head.size();
  for (std::size_t offset = first_offset; offset <= last_offset; ++offset) {
    char* p = simd.place(head, offset);
    char* q = scalar.place(head, offset);
    const std::size_t kept = form.drop(p, n);
    const std::size_t expected = drop_commas_scalar(q, n);
    const std::string where = "length " + std::to_string(n) + ", offset " + std::to_string(offset) + ", " + pattern;
    ASSERT_EQ(kept, expected) << where;
    if (std::memcmp(p, q, kept) != 0) {
      std::size_t at = 0;
      while (p[at] == q[at]) ++at;
      FAIL() << where << ": kept bytes differ first at " << at;
    }
    ASSERT_EQ(simd.guard_hit(n), -1) << where << ": a byte outside the head changed";

    // Once more at the very end of an allocation, where the address
    // sanitizer sees any access past the head, even one that changes nothing.
    const std::unique_ptr<char[]> exact(new char[offset + n]);
    char* e = exact.get() + offset;
    std::memcpy(e, head.data(), n);
    ASSERT_EQ(form.drop(e, n), expected) << where << ", at the end of its allocation";
    ASSERT_EQ(std::memcmp(e, q, kept), 0) << where << ", at the end of its allocation";
  }
}

// How a head of n bytes gets its commas: a name and whether byte i is one.
struct Pattern {
  std::string name;
  std::function<bool(std::size_t i, std::size_t n, std::mt19937& gen)> comma;
};

std::vector<Pattern> patterns() {
  std::vector<Pattern> all;
  for (const unsigned in64 : {0U, 1U, 4U, 16U, 32U, 48U, 60U, 63U, 64U}) {
    all.push_back({"commas " + std::to_string(in64) + "/64",
                   [in64](std::size_t, std::size_t, std::mt19937& gen) { return gen() % 64 < in64; }});
  }
  // Edges of the 16-byte vectors and of the 64-byte blocks the SSE2 loop
  // takes them in, from the head's start, and from its end where the loop
  // hands over to the bytewise finish.
  for (const std::size_t b : {16, 64}) {
    const std::string size = " of each " + std::to_string(b) + "-byte block";
    all.push_back({"commas first" + size, [b](std::size_t i, std::size_t, std::mt19937&) { return i % b == 0; }});
    all.push_back({"commas last" + size, [b](std::size_t i, std::size_t, std::mt19937&) { return i % b == b - 1; }});
    all.push_back({"commas astride the edges" + size,
                   [b](std::size_t i, std::size_t, std::mt19937&) { return i % b == b - 1 || i % b == 0; }});
    all.push_back({"commas but at the edges" + size,
                   [b](std::size_t i, std::size_t, std::mt19937&) { return i % b != b - 1 && i % b != 0; }});
    all.push_back({"commas at the edges from the end" + size,
                   [b](std::size_t i, std::size_t n, std::mt19937&) { return (n - 1 - i) % b == 0 || (n - i) % b == 0; }});
  }
  all.push_back({"a block of commas in every other pair",
                 [](std::size_t i, std::size_t, std::mt19937&) { return i % 32 >= 16; }});
  all.push_back({"a 64-byte block of commas in every other pair",
                 [](std::size_t i, std::size_t, std::mt19937&) { return i % 128 >= 64; }});
  all.push_back({"commas in the last 32 bytes", [](std::size_t i, std::size_t n, std::mt19937&) { return i + 32 >= n; }});
  all.push_back({"commas in the last 128 bytes", [](std::size_t i, std::size_t n, std::mt19937&) { return i + 128 >= n; }});
  return all;
}

// A head of n bytes: commas where the pattern says, other bytes of every
// value elsewhere (the ones next to a comma's code included).
std::string head_of(std::size_t n, const Pattern& pattern, std::mt19937& gen) {
  std::string head(n, ' ');
  for (std::size_t i = 0; i < n; ++i) {
    if (pattern.comma(i, n, gen)) {
      head[i] = ',';
    } else {
      const auto c = static_cast<char>(gen() & 0xFF);
      head[i] = c == ',' ? static_cast<char>(',' | 0x80) : c;
    }
  }
  return head;
}

class DropCommas : public ::testing::TestWithParam<Form> {
 protected:
  void SetUp() override {
    if (!text::edit_detail::runs_here(GetParam().pass)) {
      GTEST_SKIP() << GetParam().name << " is not built, or this processor has none";
    }
  }
};

TEST_P(DropCommas, AgreesWithScalarOnGeneratedHeads) {
  const Form& form = GetParam();
  std::vector<std::size_t> lengths;
  for (std::size_t n = 0; n <= 600; ++n) lengths.push_back(n);
  for (std::size_t n = 601; n <= 4200; n += 61) lengths.push_back(n);
  const std::size_t large[] = {65536 + 7, (std::size_t{1} << 20) + 13};

  Layout simd(large[1]);
  Layout scalar(large[1]);
  std::mt19937 gen(2024);
  for (const Pattern& pattern : patterns()) {
    for (const std::size_t n : lengths) {
      expect_same(form, simd, scalar, head_of(n, pattern, gen), pattern.name, 0, 15);
      if (testing::Test::HasFatalFailure()) return;
    }
    for (const std::size_t n : large) {
      expect_same(form, simd, scalar, head_of(n, pattern, gen), pattern.name, 0, 1);
      expect_same(form, simd, scalar, head_of(n, pattern, gen), pattern.name, 15, 15);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

// One comma at each place of a short head, and one non-comma among commas:
// every place of the first blocks and of the bytewise finish.
TEST_P(DropCommas, AgreesWithScalarOnALoneByteAnywhere) {
  const Form& form = GetParam();
  Layout simd(320);
  Layout scalar(320);
  for (std::size_t n = 1; n <= 320; n += n < 140 ? 1 : 7) {
    for (std::size_t k = 0; k < n; ++k) {
      std::string lone_comma(n, 'x');
      lone_comma[k] = ',';
      std::string lone_letter(n, ',');
      lone_letter[k] = 'x';
      expect_same(form, simd, scalar, lone_comma, "a comma at " + std::to_string(k), 0, 15);
      expect_same(form, simd, scalar, lone_letter, "only byte " + std::to_string(k) + " not a comma", 0, 15);
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Simd, DropCommas, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
