#include "common/console.hpp"

#include "common/fpu.hpp"
#include "common/input.hpp"
#include "common/output.hpp"
#include "common/platform.hpp"
#include "common/read_number.hpp"
#include "common/write_number.hpp"

namespace rt {
namespace {

constexpr std::size_t kIntegerWord = 32;
constexpr std::size_t kRealWord = 64;

struct Console {
  Console() {
    platform::start();
    terminal = platform::output_is_console();
  }
  ~Console() {
    out.flush();
    if (out.error() != 0) runtime_error(system_fault(out.error()), reinterpret_cast<const void*>(&runtime_error));
  }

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
[[gnu::noinline]] void check_read(Fault answer, const void* where) {
  Console& c = console();
  if (c.in.error() != 0) runtime_error(system_fault(c.in.error()), where);
  if (answer != Fault::none) runtime_error(answer, where);
}

}  // namespace

namespace detail {

Output& output() { return console().out; }

void put(Output& out, std::string_view text) { out.append(text); }

void put(Output& out, char c) { out.append(c); }

void put(Output& out, std::int32_t v) { out.commit(format_integer(out.reserve(kIntegerChars), v)); }

void put(Output& out, std::uint32_t v) { out.commit(format_unsigned(out.reserve(kIntegerChars), v)); }

void put(Output& out, Fixed v) { out.commit(format_real(out.reserve(kRealChars), v.value, v.width, v.decimals)); }

[[gnu::noinline]] void end_statement(bool ends_line) {
  Console& c = console();
  if (ends_line) {
    c.out.append("\r\n");
    if (c.terminal) c.out.flush();
  } else {
    c.out.flush();
  }
  if (c.out.error() != 0) runtime_error(system_fault(c.out.error()), __builtin_return_address(0));
}

}  // namespace detail

[[gnu::noinline]] std::int32_t read_integer() {
  Console& c = console();
  Result<std::int32_t> r;  // the end of the input reads as 0
  if (c.in.skip_blanks()) r = parse_integer(c.in.word(kIntegerWord));
  c.in.skip_line();
  check_read(r.fault, __builtin_return_address(0));
  return r.value;
}

[[gnu::noinline]] double read_real() {
  Console& c = console();
  Result<long double> r;  // the end of the input reads as 0
  if (c.in.skip_blanks()) r = parse_real(c.in.word(kRealWord));
  c.in.skip_line();
  check_read(r.fault, __builtin_return_address(0));
  const Result<double> stored = round_to_double(r.value);
  if (!stored.ok()) runtime_error(stored.fault, __builtin_return_address(0));
  return stored.value;
}

[[gnu::noinline]] std::string read_line(std::size_t keep) {
  Console& c = console();
  std::string line;
  c.in.read_line(line, keep);
  c.in.skip_line();
  check_read(Fault::none, __builtin_return_address(0));
  return line;
}

void runtime_error(Fault fault, const void* where) {
  Output& out = console().out;
  out.flush();
  out.commit(format_runtime_error(out.reserve(kReportChars), fault, platform::image_offset(where)));
  out.flush();
  platform::exit_now(code_of(fault));
}

}  // namespace rt
