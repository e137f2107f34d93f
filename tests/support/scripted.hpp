#pragma once
// The test builds of the random programs, whose generator takes its draws
// from SCRIPTED_DRAWS (a comma-separated list that starts over when it runs
// out) and, with SCRIPTED_DRAW_MARKS=1, writes "<seed>" and "<n>" to
// standard output at the seeding and at each draw.

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process.hpp"

namespace testsupport {

inline std::string draw_list(const std::vector<int>& draws) {
  std::string list;
  for (const int d : draws) {
    if (!list.empty()) list += ',';
    list += std::to_string(d);
  }
  return list;
}

// A run of the scripted build of `name` with the given draws.
inline Finished run_scripted(std::string_view name, const std::vector<int>& draws, Launch how = {}) {
  how.env.emplace_back("SCRIPTED_DRAWS", draw_list(draws));
  return run(scripted_program(name), "", how);
}

// A run on a terminal with the generator's marks, every draw `draw`: the
// screen shows when each draw is taken against what was written.
inline Finished marked_terminal_run(std::string_view name, int draw) {
  Terminal t(scripted_program(name), {{"SCRIPTED_DRAWS", std::to_string(draw)}, {"SCRIPTED_DRAW_MARKS", "1"}});
  return t.finish();
}

}  // namespace testsupport
