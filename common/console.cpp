#include "common/console.hpp"

#include "common/format.hpp"
#include "common/input.hpp"
#include "common/output.hpp"
#include "common/parse.hpp"
#include "common/platform.hpp"
#include "common/real.hpp"

namespace rt {
namespace {

constexpr int kMalformedNumber = 106;
constexpr std::size_t kIntegerWord = 32;
constexpr std::size_t kRealWord = 64;

// The system's error codes reach the report cut to eight bits, and never as 0.
int report_code(int system_error) {
  const int code = system_error & 0xFF;
  return code != 0 ? code : 1;
}

struct Console {
  Console() {
    platform::start();
    terminal = platform::output_is_console();
  }
  ~Console() {
    out.flush();
    if (out.error() != 0) runtime_error(report_code(out.error()), reinterpret_cast<const void*>(&runtime_error));
  }

  Input in;
  Output out;
  bool terminal = false;
};

Console& console() {
  static Console instance;
  return instance;
}

// The check after a read statement.
[[gnu::noinline]] void check_read(bool well_formed, const void* where) {
  Console& c = console();
  if (c.in.error() != 0) runtime_error(report_code(c.in.error()), where);
  if (!well_formed) runtime_error(kMalformedNumber, where);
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
  if (c.out.error() != 0) runtime_error(report_code(c.out.error()), __builtin_return_address(0));
}

}  // namespace detail

[[gnu::noinline]] std::int32_t read_integer() {
  Console& c = console();
  IntegerResult r{0, true};
  if (c.in.skip_blanks()) r = parse_integer(c.in.word(kIntegerWord));
  c.in.skip_line();
  check_read(r.ok, __builtin_return_address(0));
  return r.value;
}

[[gnu::noinline]] double read_real() {
  Console& c = console();
  RealResult r{0.0L, true};
  if (c.in.skip_blanks()) r = parse_real(c.in.word(kRealWord));
  c.in.skip_line();
  check_read(r.ok, __builtin_return_address(0));
  double stored = 0.0;
  if (const int fault = store_double(r.value, &stored); fault != 0) runtime_error(fault, __builtin_return_address(0));
  return stored;
}

[[gnu::noinline]] std::string read_line(std::size_t keep) {
  Console& c = console();
  std::string line;
  c.in.read_line(line, keep);
  c.in.skip_line();
  check_read(true, __builtin_return_address(0));
  return line;
}

void runtime_error(int code, const void* where) {
  Output& out = console().out;
  out.flush();
  out.commit(format_runtime_error(out.reserve(kReportChars), code, platform::image_offset(where)));
  out.flush();
  platform::exit_now(code);
}

}  // namespace rt
