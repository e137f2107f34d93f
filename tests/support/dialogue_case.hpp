#pragma once
// One row of a program's table of dialogues: the answers given, and what the
// program prints for them after its captions. A row is named in the test's
// name by its answers, or by `name` where they are too long for one.

#include <ostream>
#include <string>

#include "tests/support/process.hpp"

namespace testsupport {

struct Case {
  std::string input;
  std::string printed;
  const char* name = nullptr;
};

inline void PrintTo(const Case& c, std::ostream* os) {
  if (c.name != nullptr) {
    *os << c.name;
  } else {
    *os << '"' << shown(c.input) << '"';
  }
}

}  // namespace testsupport
