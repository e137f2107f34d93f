#pragma once
// Buffered standard input, read through the platform layer, with the
// scanning that the answers need: blanks, words, lines.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "common/line.hpp"

namespace rt {

// Ctrl+Z: the end of the input for good wherever it stands.
inline constexpr char kEndOfInput = 26;

class Input {
 public:
  static constexpr std::size_t kDefaultCapacity = 64 * 1024;
  static constexpr std::size_t kWordLimit = 64;

  explicit Input(std::size_t capacity = kDefaultCapacity);

  // Skips every byte of code 0 to 32, across lines. False when the input
  // ends first (or a read fails: see error()).
  bool skip_blanks();

  // Takes the word that starts here: up to the next byte of code 0 to 32,
  // which stays in the input, and at most max (<= kWordLimit) bytes; the rest
  // of a longer word stays in the input. The view lives until the next call.
  std::string_view word(std::size_t max);

  // Appends the rest of the current line to out: every byte up to the line's
  // LF, which stays in the input, with each CR dropped. Only the first keep
  // bytes of the line are kept; the rest is read and dropped. A long line is
  // read straight into out, and what out holds past its bytes goes back to
  // the system at the end.
  void read_line(Line& out, std::size_t keep = kWholeLine);

  // Discards input up to and including the next LF.
  void skip_line();

  // The system's error code of a refused read, or of memory it would not
  // give for the buffer or a line (platform::out_of_memory_code()); 0 while
  // there was none. Either also ends the input.
  int error() const { return error_; }

 private:
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };

  bool fill();
  bool read_line_directly(Line& out);
  void push_back(const char* bytes, std::size_t n);
  void out_of_memory();

  std::size_t capacity_;
  std::unique_ptr<char, Free> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  int error_ = 0;
  // What is known of the source: a regular file and the bytes it has left.
  bool probed_ = false;
  bool regular_ = false;
  std::uint64_t file_left_ = 0;
  char word_[kWordLimit] = {};
};

// Index of the first LF, CR or Ctrl+Z in [p, p + n), or n. Where the
// target has SSE2, or WebAssembly's SIMD128, this looks at 64 bytes a step;
// everywhere else it is the scalar form, which is always built so that each
// can be checked against the other.
std::size_t find_line_special(const char* p, std::size_t n) noexcept;
std::size_t find_line_special_scalar(const char* p, std::size_t n) noexcept;

}  // namespace rt
