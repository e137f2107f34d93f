#pragma once
// The one way a run ends with the run-time error report, and the run-time
// check that leads to it. Beneath the console dialogue: the library's own
// steps (a line that has no memory, a real that does not fit) report
// through it as the statements do.
//
//   return checked(round_to_double(x), here);

#include "common/call_site.hpp"
#include "common/faults.hpp"

namespace rt {

// Writes what is pending, then the report "Runtime error CCC at AAAAAAAA"
// and CR LF, and ends the program with the fault's code as its exit status.
[[noreturn]] void fail(Fault fault, CallSite here);

// The value of r, or the end of the run with its fault.
template <class T>
T checked(const Result<T>& r, CallSite here) {
  if (!r.ok()) fail(r.fault, here);
  return r.value;
}

}  // namespace rt
