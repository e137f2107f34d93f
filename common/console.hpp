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

#include "common/call_site.hpp"
#include "common/fail.hpp"
#include "common/faults.hpp"
#include "common/line.hpp"

namespace rt {

class Output;

// A real written in fixed-point form: at least `width` characters,
// `decimals` digits after the point.
struct Fixed {
  double value;
  int width;
  int decimals;
};

// Every statement below follows the rule of CallSite (call_site.hpp): the
// report of a statement shows where the program called it; a failed one
// ends the run through fail() (fail.hpp).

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

// The first part of a write statement, with the place of the statement's
// call (Caller), which a list of parts of any types cannot take after them.
class FirstPart {
 public:
  template <class T>
  FirstPart(const T& part, Caller caller = Caller::here()) noexcept
      : caller(caller), part_(&part), put_(&put_as<T>) {}

  void put_into(Output& out) const { put_(out, part_); }

  const Caller caller;

 private:
  template <class T>
  static void put_as(Output& out, const void* part) {
    put(out, *static_cast<const T*>(part));
  }

  const void* part_;
  void (*put_)(Output&, const void*);
};
}  // namespace detail

// One write statement that does not end its line: flushed whatever standard
// output is.
template <class... Parts>
RT_NOINLINE void write(detail::FirstPart first, const Parts&... parts) {
  const CallSite here = RT_CALL_SITE(first.caller);
  Output& out = detail::output();
  first.put_into(out);
  (detail::put(out, parts), ...);
  detail::end_statement(false, here);
}

// One write statement ending with the line break (CR LF): flushed only when
// standard output is a terminal, or when a part of it is too long for the
// buffer (such a part is written from where it stands, in one gathered
// write with what is pending).
template <class... Parts>
RT_NOINLINE void writeln(detail::FirstPart first, const Parts&... parts) {
  const CallSite here = RT_CALL_SITE(first.caller);
  Output& out = detail::output();
  first.put_into(out);
  (detail::put(out, parts), ...);
  detail::end_statement(true, here);
}

// The line break alone.
RT_NOINLINE void writeln(Caller caller = Caller::here());

// Read statements: each reads its answer, then drops the rest of the line.
// At the end of the input (or a Ctrl+Z) a number reads as 0 and a line as
// what was read so far. A malformed number ends the program with error 106,
// a real too large for a double with 205, a line the system has no memory
// for with its out-of-memory code. read_line keeps the first `keep` bytes of
// the line.
RT_NOINLINE std::int32_t read_integer(Caller caller = Caller::here());
RT_NOINLINE double read_real(Caller caller = Caller::here());
RT_NOINLINE Line read_line(std::size_t keep = kWholeLine, Caller caller = Caller::here());

// The end of the run, the program's last step: writes what is still pending
// and ends the program with exit status 0, or with the run-time error report
// when that write is refused. A program that returns from main without it
// still has its output written when the process ends.
[[noreturn]] RT_NOINLINE void finish(Caller caller = Caller::here());

}  // namespace rt
