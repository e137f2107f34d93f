#pragma once
// The console dialogue: write statements, read statements, and the run-time
// check that follows every one of them.
//
//   write("Vvedite N: ");        // one statement, flushed at once
//   writeln("Resultat:");        // one statement ending its line
//   auto n = read_integer();     // the answer, the rest of its line dropped
//
// Any failure ends the program with the run-time error report.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/faults.hpp"

namespace rt {

class Output;

// A real written in fixed-point form: at least `width` characters,
// `decimals` digits after the point.
struct Fixed {
  double value;
  int width;
  int decimals;
};

namespace detail {
Output& output();
void put(Output& out, std::string_view text);
void put(Output& out, char c);
void put(Output& out, std::int32_t v);
void put(Output& out, std::uint32_t v);
void put(Output& out, Fixed v);
void end_statement(bool ends_line);
inline void put(Output& out, const char* text) { put(out, std::string_view(text)); }
inline void put(Output& out, const std::string& text) { put(out, std::string_view(text)); }
}  // namespace detail

// One write statement that does not end its line: flushed whatever standard
// output is.
template <class... Parts>
void write(const Parts&... parts) {
  Output& out = detail::output();
  (detail::put(out, parts), ...);
  detail::end_statement(false);
}

// One write statement ending with the line break (CR LF): flushed only when
// standard output is a terminal.
template <class... Parts>
void writeln(const Parts&... parts) {
  Output& out = detail::output();
  (detail::put(out, parts), ...);
  detail::end_statement(true);
}

// Read statements: each reads its answer, then drops the rest of the line.
// At the end of the input (or a Ctrl+Z) a number reads as 0 and a line as
// what was read so far. A malformed number ends the program with error 106.
std::int32_t read_integer();
double read_real();
std::string read_line(std::size_t keep = std::string::npos);

// Writes what is pending, then the report "Runtime error CCC at AAAAAAAA"
// and CR LF, and ends the program with the fault's code as its exit status.
[[noreturn]] void runtime_error(Fault fault, const void* where);

}  // namespace rt
