// Lines: rt::Input over arbitrary bytes, from a pipe or a file, with a
// buffer of 1 to 64 bytes taken from the first input byte (128 and up: a
// pipe).
//
// The second byte picks the mode. Even: a run of read line statements
// (read_line, then skip_line), each keeping all of its line or, when bit 1
// is set, at most byte >> 2 bytes of it; the lines read are the lines an
// independent splitter cuts: split at LF, every CR dropped, nothing after
// the first Ctrl+Z. Odd: a program of single operations (read_line with and
// without a limit, appending to a string that already holds bytes,
// skip_line, skip_blanks, word) from the next bytes, checked step by step
// against a model of the input's position.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "common/input.hpp"
#include "fuzz/source.hpp"

namespace {

constexpr std::size_t kAll = rt::kWholeLine;

std::vector<std::string> split_lines(std::string_view bytes, std::size_t keep) {
  bytes = bytes.substr(0, bytes.find(rt::kEndOfInput));
  std::vector<std::string> lines(1);
  for (const char c : bytes) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r' && lines.back().size() < keep) {
      lines.back() += c;
    }
  }
  return lines;
}

// The input as a position in the bytes, and whether a Ctrl+Z ended it.
struct Model {
  std::string_view bytes;
  std::size_t pos = 0;
  bool ended = false;

  bool at_end() const { return ended || pos == bytes.size(); }
  static bool blank(char c) { return static_cast<unsigned char>(c) <= 32; }

  void read_line(std::string& out, std::size_t keep) {
    std::size_t kept = 0;
    for (; !at_end(); ++pos) {
      const char c = bytes[pos];
      if (c == '\n') return;
      if (c == rt::kEndOfInput) {
        ended = true;
        return;
      }
      if (c != '\r' && kept < keep) {
        out += c;
        ++kept;
      }
    }
  }

  void skip_line() {
    for (; !at_end(); ++pos) {
      const char c = bytes[pos];
      if (c == rt::kEndOfInput) {
        ended = true;
        return;
      }
      if (c == '\n') {
        ++pos;
        return;
      }
    }
  }

  bool skip_blanks() {
    for (; !at_end(); ++pos) {
      const char c = bytes[pos];
      if (c == rt::kEndOfInput) {
        ended = true;
        return false;
      }
      if (!blank(c)) return true;
    }
    return false;
  }

  std::string word(std::size_t max) {
    std::string out;
    while (!at_end() && out.size() < max && !blank(bytes[pos])) out += bytes[pos++];
    return out;
  }
};

void statements(rt::Input& in, std::string_view stream, std::size_t keep, const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> want = split_lines(stream, keep);
  // Past the last line every read gives an empty line.
  for (std::size_t k = 0; k < want.size() + 2; ++k) {
    rt::Line line;
    in.read_line(line, keep);
    in.skip_line();
    const std::string& expected = k < want.size() ? want[k] : std::string();
    if (line != expected) fuzz::fail("a line read differs from the splitter's", data, size);
  }
}

void operations(rt::Input& in, std::string_view program, std::string_view stream, const std::uint8_t* data, std::size_t size) {
  Model model{stream};
  const std::size_t steps = 2 * stream.size() + 8;
  for (std::size_t k = 0; k < steps; ++k) {
    const auto op = static_cast<unsigned char>(program[k % program.size()]);
    const unsigned arg = op >> 2;
    switch (op & 3) {
      case 0: {  // the rest of a line, appended behind what out holds
        const std::string prefix(arg % 8, 'P');
        rt::Line got(prefix);
        std::string want = prefix;
        in.read_line(got, kAll);
        model.read_line(want, kAll);
        if (got != want) fuzz::fail("read_line differs from the model", data, size);
        break;
      }
      case 1: {  // at most arg bytes of a line
        rt::Line got;
        std::string want;
        in.read_line(got, arg);
        model.read_line(want, arg);
        if (got != want) fuzz::fail("read_line with a limit differs from the model", data, size);
        break;
      }
      case 2:
        in.skip_line();
        model.skip_line();
        break;
      case 3: {
        const std::size_t max = 1 + arg % rt::Input::kWordLimit;
        if (in.skip_blanks() != model.skip_blanks()) fuzz::fail("skip_blanks differs from the model", data, size);
        if (in.word(max) != model.word(max)) fuzz::fail("word differs from the model", data, size);
        break;
      }
    }
  }
  // Whatever is left reads as the model says it is.
  rt::Line got;
  std::string want;
  in.read_line(got, kAll);
  model.read_line(want, kAll);
  if (got != want) fuzz::fail("the rest differs from the model", data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t capacity = 1 + data[0] % 64;
  const bool pipe = data[0] >= 128;
  const unsigned mode = data[1];
  const std::string_view all(reinterpret_cast<const char*>(data), size);

  std::string_view program;
  std::string_view stream;
  if (mode % 2 == 0) {
    stream = all.substr(2);
  } else {
    if (size < 3) return 0;
    const std::size_t length = 1 + data[2] % 16;
    program = all.substr(3, length);
    if (program.empty()) return 0;
    stream = all.substr(3 + program.size());
  }

  const int fd = fuzz::open_source(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size(), pipe);
  {
    const support::Redirect stdin_from(0, fd);
    rt::Input in(capacity);
    if (mode % 2 == 0) {
      statements(in, stream, mode & 2 ? mode >> 2 : kAll, data, size);
    } else {
      operations(in, program, stream, data, size);
    }
    if (in.error() != 0) fuzz::fail("a read of the source was refused", data, size);
  }
  ::close(fd);
  return 0;
}
