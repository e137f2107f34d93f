#pragma once
// Where the program called a statement: what the run-time error report of
// the statement shows as its address.
//
// The rule for every statement of the library: its entry point is a function
// of its own that is never inlined (RT_NOINLINE) and that the program calls
// directly, its last parameter is
//
//   Caller caller = Caller::here()
//
// (a write statement, whose parts are any number, takes it with its first
// part), and its first step is
//
//   const CallSite here = RT_CALL_SITE(caller);
//
// Where code has addresses, that is the return address of the call, in the
// program's code, and the report shows it relative to the program's image.
// WebAssembly's code has none: there the default argument takes the place of
// the call in the source, at the call, and the report shows its line and
// column (below). Either way each statement of a program has an address of
// its own, the same in every run; on WebAssembly also in every build of the
// same sources, wherever they are built.
//
// What the statement does after that carries `here` down to fail(), the only
// way to end the run with the report, so no report shows another address.
// The operations of a Line that allocate (a copy, resize, append) follow the
// same rule and show their call. Two reports have no statement to show:
// the safety net of a main that left out finish() shows finish's own
// address, and an allocation of the program's own (not the library's) that
// the system refuses shows the address of the library's handler for it. On
// WebAssembly those are the functions' numbers in the module's table of
// functions, below 00001000, which no place in the source gives.

#include <cstdint>

#include "common/config.hpp"

namespace rt {

// The place of a call in the source, where code has no addresses: its line
// in the upper 20 bits and its column in the lower 12 (each at most its
// largest value there), so that "at 0001700C" is line 0x17, column 0xC.
// 0 where code has addresses, which identify the call instead.
class Caller {
 public:
  // As a default argument: the place of the call that leaves it out.
  static constexpr Caller here(std::uint32_t line = RT_CALL_LINE(), std::uint32_t column = RT_CALL_COLUMN()) noexcept {
    return Caller((line < kLines ? line : kLines - 1) << 12 | (column < kColumns ? column : kColumns - 1));
  }

  constexpr std::uint32_t position() const noexcept { return position_; }

 private:
  static constexpr std::uint32_t kLines = std::uint32_t{1} << 20;
  static constexpr std::uint32_t kColumns = std::uint32_t{1} << 12;

  explicit constexpr Caller(std::uint32_t position) noexcept : position_(position) {}

  std::uint32_t position_;
};

class CallSite {
 public:
  // A call: its return address, or nullptr where code has no addresses, and
  // its place in the source.
  constexpr CallSite(const void* return_address, Caller caller) noexcept
      : address_(return_address), position_(caller.position()) {}
  // A function of the library's own, for a report with no statement.
  explicit constexpr CallSite(const void* function) noexcept : address_(function), position_(0) {}

  // The address as the report shows it: relative to the program's image, so
  // that it reads the same in every run; or the place in the source of a
  // call without an address.
  std::uint32_t offset() const;

 private:
  const void* address_;
  std::uint32_t position_;
};

#define RT_CALL_SITE(caller) ::rt::CallSite(RT_RETURN_ADDRESS(), caller)

}  // namespace rt
