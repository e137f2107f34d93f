// A generator for the test builds of the random programs, behind the same
// calls as the clock-seeded one. Its draws come from the environment:
//
//   SCRIPTED_DRAWS=3,0,19    the draws in order, the list starting over
//                            when it runs out
//   SCRIPTED_DRAW_MARKS=1    also writes "<seed>" on randomize() and "<n>"
//                            on each random_below(n) straight to standard
//                            output, to show when the program draws
//
// A missing or malformed list, a draw that is not below its n, a draw
// before the seeding or a second seeding is a broken test: the program
// aborts with a message on standard error.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/platform.hpp"
#include "common/random.hpp"

namespace rt {
namespace {

std::vector<std::int32_t> draws;
std::size_t next_draw = 0;
bool seeded = false;
bool marks = false;

[[noreturn]] void broken(const std::string& why) {
  std::fprintf(stderr, "scripted generator: %s\n", why.c_str());
  std::abort();
}

// Past the program's output buffer, through the platform layer.
void mark(const std::string& text) {
  if (!marks) return;
  for (std::size_t at = 0; at < text.size();) {
    const platform::Bytes part{text.data() + at, text.size() - at};
    const platform::WriteResult done = platform::write_output(&part, 1);
    if (done.error != 0 || done.bytes == 0) broken("mark not written");
    at += done.bytes;
  }
}

std::vector<std::int32_t> parse_draws(const char* list) {
  std::vector<std::int32_t> values;
  const std::string text = list;
  std::size_t at = 0;
  for (;;) {
    std::int64_t value = 0;
    const std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value <= 2147483647) {
      value = value * 10 + (text[at++] - '0');
    }
    if (at == start || value > 2147483647) broken("malformed SCRIPTED_DRAWS \"" + text + "\"");
    values.push_back(static_cast<std::int32_t>(value));
    if (at == text.size()) return values;
    if (text[at++] != ',') broken("malformed SCRIPTED_DRAWS \"" + text + "\"");
  }
}

}  // namespace

void randomize() {
  if (seeded) broken("seeded twice");
  seeded = true;
  const char* list = std::getenv("SCRIPTED_DRAWS");
  if (list == nullptr) broken("SCRIPTED_DRAWS is not set");
  draws = parse_draws(list);
  const char* show = std::getenv("SCRIPTED_DRAW_MARKS");
  marks = show != nullptr && *show != '\0';
  mark("<seed>");
}

std::int32_t random_below(std::int32_t n) {
  if (!seeded) broken("a draw before the seeding");
  // Built in place: GCC 12 at -O3 warns falsely (-Wrestrict) about "<" + s + ">".
  std::string text = std::to_string(n);
  text.insert(0, 1, '<');
  text += '>';
  mark(text);
  const std::int32_t value = draws[next_draw % draws.size()];
  if (value >= n) {
    broken("draw " + std::to_string(next_draw) + " is " + std::to_string(value) + ", not below " + std::to_string(n));
  }
  ++next_draw;
  return value;
}

}  // namespace rt
