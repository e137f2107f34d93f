// Times each form of pointedit's comma pass that runs here on heads of 1 MiB
// and 64 MiB, in turns: in every turn each form runs a few times on a fresh
// copy of the same head (the copy not timed) and gives its median, and the
// first form of a turn alternates with the last. Built and run by
// bench/comma-passes.mjs, natively and as a WASI module under node; it
// prints one line a form, size and turn: "FORM BYTES TURN NANOSECONDS".
//
//   comma-passes [TURNS]     (default 10)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "text/pointedit/edit.hpp"

namespace {

using text::edit_detail::CommaPass;

struct Form {
  const char* name;
  CommaPass pass;
};
constexpr Form kForms[] = {
    {"scalar", CommaPass::scalar},
    {"sse2", CommaPass::sse2},
    {"ssse3", CommaPass::ssse3},
    {"simd128", CommaPass::simd128},
};

// n random letters, one symbol in 32 a comma (bench/pointedit-vs-cat's mix).
std::string head_of(std::size_t n) {
  std::mt19937 gen(7);
  std::string head(n, ' ');
  for (char& c : head) c = gen() % 32 == 0 ? ',' : static_cast<char>('a' + gen() % 26);
  return head;
}

}  // namespace

int main(int argc, char** argv) {
  const int turns = argc > 1 ? std::atoi(argv[1]) : 10;
  std::vector<Form> forms;
  for (const Form& form : kForms) {
    if (text::edit_detail::runs_here(form.pass)) forms.push_back(form);
  }
  for (const std::size_t bytes : {std::size_t{1} << 20, std::size_t{64} << 20}) {
    const std::string original = head_of(bytes);
    std::string head = original;
    const std::size_t want = text::edit_detail::drop_commas_scalar(head.data(), bytes);
    const int runs = bytes <= (std::size_t{1} << 20) ? 21 : 3;
    std::vector<double> times(static_cast<std::size_t>(runs));
    for (int turn = 0; turn < turns; ++turn) {
      std::vector<Form> order = forms;
      if (turn % 2 == 1) std::reverse(order.begin(), order.end());
      for (const Form& form : order) {
        for (double& t : times) {
          head.assign(original);
          const auto start = std::chrono::steady_clock::now();
          const std::size_t kept = text::edit_detail::drop_commas(form.pass, head.data(), bytes);
          const auto end = std::chrono::steady_clock::now();
          if (kept != want) {
            std::fprintf(stderr, "%s kept %zu bytes of %zu, not %zu\n", form.name, kept, bytes, want);
            return 1;
          }
          t = std::chrono::duration<double, std::nano>(end - start).count();
        }
        std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
        std::printf("%s %zu %d %.0f\n", form.name, bytes, turn, times[static_cast<std::size_t>(runs / 2)]);
      }
    }
  }
  return 0;
}
