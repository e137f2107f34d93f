#pragma once
// The console dialogue: write statements, read statements, the run-time
// check that follows every one of them, and the end of the run.
//
//   write("Vvedite N: ");        // one statement, flushed at once
//   writeln("Resultat:");        // one statement ending its line
//   auto n = read_integer();     // the answer, the rest of its line dropped
//   finish();                    // the program's last step: exit status 0
//
// Any failure ends the program with the run-time error report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/faults.hpp"
#include "common/line.hpp"
#include "common/platform.hpp"

namespace rt {

class Output;

// A real written in fixed-point form: at least `width` characters,
// `decimals` digits after the point.
struct Fixed {
  double value;
  int width;
  int decimals;
};

// Where the program called a statement: the code address that the run-time
// error report of the statement shows.
//
// The rule for every statement of the library: its entry point is a function
// of its own that is never inlined (RT_NOINLINE) and that the program calls
// directly, and its first step is
//
//   const CallSite here = RT_CALL_SITE();
//
// which takes the return address of that call, in the program's code. What
// the statement does after that carries `here` down to fail(), the only way
// to end the run with the report, so no report shows another address. The
// operations of a Line that allocate (a copy, resize, append) follow the
// same rule and show their call. Two reports have no statement to show:
// the safety net of a main that left out finish() shows finish's own
// address, and an allocation of the program's own (not the library's) that
// the system refuses shows the address of the library's handler for it.
class CallSite {
 public:
  explicit constexpr CallSite(const void* return_address) noexcept : address_(return_address) {}

  // The address as the report shows it: relative to the program's image, so
  // that it reads the same in every run.
  std::uint32_t offset() const { return platform::image_offset(address_); }

 private:
  const void* address_;
};

#define RT_CALL_SITE() ::rt::CallSite(RT_RETURN_ADDRESS())

// Writes what is pending, then the report "Runtime error CCC at AAAAAAAA"
// and CR LF, and ends the program with the fault's code as its exit status.
[[noreturn]] void fail(Fault fault, CallSite here);

// The value of r, or the end of the run with its fault.
template <class T>
T checked(const Result<T>& r, CallSite here) {
  if (!r.ok()) fail(r.fault, here);
  return r.value;
}

namespace detail {
Output& output();
void put(Output& out, std::string_view text);
void put(Output& out, char c);
void put(Output& out, std::int32_t v);
void put(Output& out, std::uint32_t v);
void put(Output& out, Fixed v);
void end_statement(bool ends_line, CallSite here);
inline void put(Output& out, const char* text) { put(out, std::string_view(text)); }
inline void put(Output& out, const std::string& text) { put(out, std::string_view(text)); }
inline void put(Output& out, const Line& text) { put(out, text.view()); }
}  // namespace detail

// One write statement that does not end its line: flushed whatever standard
// output is.
template <class... Parts>
RT_NOINLINE void write(const Parts&... parts) {
  const CallSite here = RT_CALL_SITE();
  Output& out = detail::output();
  (detail::put(out, parts), ...);
  detail::end_statement(false, here);
}

// One write statement ending with the line break (CR LF): flushed only when
// standard output is a terminal, or when a part of it is too long for the
// buffer (such a part is written from where it stands, in one gathered
// write with what is pending).
template <class... Parts>
RT_NOINLINE void writeln(const Parts&... parts) {
  const CallSite here = RT_CALL_SITE();
  Output& out = detail::output();
  (detail::put(out, parts), ...);
  detail::end_statement(true, here);
}

// Read statements: each reads its answer, then drops the rest of the line.
// At the end of the input (or a Ctrl+Z) a number reads as 0 and a line as
// what was read so far. A malformed number ends the program with error 106,
// a real too large for a double with 205, a line the system has no memory
// for with its out-of-memory code. read_line keeps the first `keep` bytes of
// the line.
RT_NOINLINE std::int32_t read_integer();
RT_NOINLINE double read_real();
RT_NOINLINE Line read_line(std::size_t keep = kWholeLine);

// The end of the run, the program's last step: writes what is still pending
// and ends the program with exit status 0, or with the run-time error report
// when that write is refused. A program that returns from main without it
// still has its output written when the process ends.
[[noreturn]] RT_NOINLINE void finish();

}  // namespace rt
