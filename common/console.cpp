#include "common/console.hpp"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "common/extended.hpp"
#include "common/input.hpp"
#include "common/output.hpp"
#include "common/platform.hpp"
#include "common/read_number.hpp"
#include "common/write_number.hpp"

namespace rt {
namespace {

constexpr std::size_t kIntegerWord = 32;
constexpr std::size_t kRealWord = 64;

// The report: "Runtime error", the fault's code right-aligned so that its
// last digit is the 17th character, " at ", the address as eight upper-case
// hexadecimal digits, CR LF.
constexpr char kReportTemplate[] = "Runtime error     at 00000000\r\n";
constexpr std::size_t kReportChars = sizeof kReportTemplate - 1;

std::size_t format_report(char* out, Fault fault, std::uint32_t address) noexcept {
  std::copy_n(kReportTemplate, kReportChars, out);
  // A code has three digits at most (it is one byte), ending at the 17th.
  char digits[kIntegerChars];
  const std::size_t n = format_unsigned(digits, static_cast<std::uint8_t>(code_of(fault)));
  std::copy_n(digits, n, out + 17 - n);
  for (int i = 28; i >= 21; --i, address >>= 4) out[i] = "0123456789ABCDEF"[address & 0xF];
  return kReportChars;
}

// Writes what is pending, the report, and ends the process with the code.
[[noreturn]] void report(Output& out, Fault fault, CallSite here) {
  out.flush();
  out.commit(format_report(out.reserve(kReportChars), fault, here.offset()));
  out.flush();
  platform::exit_now(code_of(fault));
}

// Writes what is pending; a refused write ends the run.
void flush_or_fail(Output& out, CallSite here) {
  out.flush();
  if (out.error() != 0) report(out, system_fault(out.error()), here);
}

// Memory the system refuses to an allocation of the program's own (the
// library's own allocations say so to their statement instead) ends the run
// the same way. No statement is running, so the report shows the address of
// this handler.
[[noreturn]] void out_of_memory() {
  fail(system_fault(platform::out_of_memory_code()), CallSite(reinterpret_cast<const void*>(&out_of_memory)));
}

struct Console {
  Console() {
    platform::start();
    terminal = platform::output_is_console();
    std::set_new_handler(&out_of_memory);
  }
  // The safety net of a main that returns without finish(): what is pending
  // still goes out when the process ends, and a refused write is still
  // reported, at the address of the finish() that was left out.
  ~Console() { flush_or_fail(out, CallSite(reinterpret_cast<const void*>(&finish))); }

  Input in;
  Output out;
  bool terminal = false;
};

Console& console() {
  static Console instance;
  return instance;
}

// The check after a read statement: a refused read first, then the fault
// of the answer.
void check_read(Fault answer, CallSite here) {
  Console& c = console();
  if (c.in.error() != 0) fail(system_fault(c.in.error()), here);
  if (answer != Fault::none) fail(answer, here);
}

}  // namespace

void fail(Fault fault, CallSite here) { report(console().out, fault, here); }

namespace detail {

Output& output() { return console().out; }

void put(Output& out, std::string_view text) { out.append(text); }

void put(Output& out, char c) { out.append(c); }

void put(Output& out, std::int32_t v) { out.commit(format_signed(out.reserve(kIntegerChars), v)); }

void put(Output& out, std::uint32_t v) { out.commit(format_unsigned(out.reserve(kIntegerChars), v)); }

void put(Output& out, Fixed v) { out.commit(format_real(out.reserve(kRealChars), v.value, v.width, v.decimals)); }

void end_statement(bool ends_line, CallSite here) {
  Console& c = console();
  // A long part of the statement is held where the program has it, not
  // copied: it goes out before the statement returns, with what is pending
  // around it, in one gathered write.
  if (ends_line) {
    c.out.append("\r\n");
    if (c.terminal || c.out.holding()) c.out.flush();
  } else {
    c.out.flush();
  }
  if (c.out.error() != 0) fail(system_fault(c.out.error()), here);
}

}  // namespace detail

void writeln(Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  detail::end_statement(true, here);
}

std::int32_t read_integer(Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  Console& c = console();
  Result<std::int32_t> r;  // the end of the input reads as 0
  if (c.in.skip_blanks()) r = parse_integer(c.in.word(kIntegerWord));
  c.in.skip_line();
  check_read(r.fault, here);
  return r.value;
}

double read_real(Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  Console& c = console();
  Result<Extended> r;  // the end of the input reads as 0
  if (c.in.skip_blanks()) r = parse_real(c.in.word(kRealWord));
  c.in.skip_line();
  check_read(r.fault, here);
  return checked(round_to_double(r.value), here);
}

Line read_line(std::size_t keep, Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  Console& c = console();
  Line line;
  c.in.read_line(line, keep);
  c.in.skip_line();
  check_read(Fault::none, here);
  return line;
}

void finish(Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  flush_or_fail(console().out, here);
  // The process ends the ordinary way, so that what lives to the end of the
  // program is taken down in order.
  std::exit(0);
}

}  // namespace rt
