// The helpers of the test support that need no process of their own: bytes
// shown readably, and the shape of a run-time error report. Built for every
// target, the cross builds' unit tests included.

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/process.hpp"

namespace testsupport {
// Each byte is taken as unsigned, so those from 128 up turn into two hex digits and not a negative
// index. A backslash itself becomes \x5c, so every backslash in the result begins an escape.
std::string shown(std::string_view bytes) {
  std::string s;
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n') {
      s += "\\n";
    } else if (c == '\r') {
      s += "\\r";
    } else if (u < 32 || u >= 127 || c == '\\') {
      static constexpr char kHex[] = "0123456789abcdef";
      s += "\\x";
      s += kHex[u >> 4];
      s += kHex[u & 15];
    } else {
      s += c;
    }
  }
  return s;
}

namespace {

// A screen that grows downwards, and its cursor.
class Screen {
 public:
  explicit Screen(int width) : width_(std::max(width, 1)) {}

  // Wrapping is put off until the next printable byte: filling column 80 of 80 leaves col_ at 80,
  // and a CR LF that follows then starts the very next row, with no blank one between.
  void put(char c) {
    if (col_ >= width_) {
      col_ = 0;
      ++row_;
    }
    std::string& line = line_at(row_);
    if (line.size() <= static_cast<std::size_t>(col_)) line.resize(static_cast<std::size_t>(col_) + 1, ' ');
    line[static_cast<std::size_t>(col_++)] = c;
  }
  void control(char c) {
    if (c == '\r') col_ = 0;
    if (c == '\n') ++row_;
    if (c == '\b' && col_ > 0) --col_;
    // Only the cursor moves, to the next multiple of 8 or the last column: from 3 to 8, from 75 to
    // 79 at width 80. put() fills in the skipped blanks if something is written there.
    if (c == '\t') col_ = std::min(width_ - 1, (col_ / 8 + 1) * 8);
  }
  // CSI with its numeric parameters (0 where left out) and final byte.
  void csi(const std::vector<int>& p, char final) {
    // A count or position left out or given as 0 means 1. The erase cases read p[0] themselves,
    // because 0 is a mode of its own there.
    const int n = std::max(p.empty() ? 1 : p[0], 1);
    switch (final) {
      case 'A': row_ = std::max(row_ - n, 0); break;
      case 'B': row_ += n; break;
      case 'C': col_ = std::min(col_ + n, width_ - 1); break;
      case 'D': col_ = std::max(col_ - n, 0); break;
      case 'G': col_ = std::min(n, width_) - 1; break;
      case 'H':
      case 'f':
        row_ = n - 1;
        col_ = std::min(std::max(p.size() > 1 ? p[1] : 1, 1), width_) - 1;
        break;
      case 'K': erase_in_line(p.empty() ? 0 : p[0]); break;
      case 'J': {
        const int mode = p.empty() ? 0 : p[0];
        if (mode == 0) {
          erase_in_line(0);
          if (rows_.size() > static_cast<std::size_t>(row_) + 1) rows_.resize(static_cast<std::size_t>(row_) + 1);
        } else if (mode == 1) {
          // The rows above are emptied but kept, so the rows below keep their indexes.
          for (int r = 0; r < row_; ++r) line_at(r).clear();
          erase_in_line(1);
        } else {
          // The cursor stays where it was; line_at() makes the rows above it again, empty, at the
          // next write.
          rows_.clear();
        }
        break;
      }
      default: break;
    }
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> out = rows_;
    // On an all-blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    for (std::string& line : out) line.erase(line.find_last_not_of(' ') + 1);
    return out;
  }

 private:
  // Rows come into being only when written or erased, so a final LF adds none. The reference holds
  // only until rows_ next changes size.
  std::string& line_at(int r) {
    if (rows_.size() <= static_cast<std::size_t>(r)) rows_.resize(static_cast<std::size_t>(r) + 1);
    return rows_[static_cast<std::size_t>(r)];
  }
  void erase_in_line(int mode) {
    std::string& line = line_at(row_);
    const auto col = static_cast<std::size_t>(col_);
    if (mode == 0) {
      if (line.size() > col) line.resize(col);
    } else if (mode == 1) {
      // The cursor's own cell is erased too. Blanks overwrite the text so that what stands to the
      // right keeps its column.
      std::fill(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(std::min(line.size(), col + 1)), ' ');
    } else {
      line.clear();
    }
  }

  int width_;
  int row_ = 0;
  int col_ = 0;
  std::vector<std::string> rows_;
};

}  // namespace

std::vector<std::string> screen_rows(std::string_view bytes, int width) {
  Screen screen(width);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i++];
    if (c != '\x1b') {
      if (static_cast<unsigned char>(c) < 32 || c == '\x7f') {
        screen.control(c);
      } else {
        screen.put(c);
      }
      continue;
    }
    if (i == bytes.size()) break;
    const char kind = bytes[i++];
    if (kind == '[') {
      // Parameters, intermediates, the final byte; private ones ("?25l") left out.
      const bool is_private = i < bytes.size() && (bytes[i] == '?' || bytes[i] == '>' || bytes[i] == '<' || bytes[i] == '=');
      std::vector<int> params;
      // -1 means no digit since the last semicolon: "5;" gives {5, 0}, while no parameters at all
      // leave the list empty.
      int value = -1;
      while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3f) {
        const char d = bytes[i++];
        if (d >= '0' && d <= '9') {
          value = (value < 0 ? 0 : value) * 10 + (d - '0');
          // Capping after each digit keeps a long run of digits from overflowing int.
          value = std::min(value, 9999);
        } else if (d == ';') {
          params.push_back(std::max(value, 0));
          value = -1;
        }
      }
      if (value >= 0 || !params.empty()) params.push_back(std::max(value, 0));
      while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2f) ++i;
      // A sequence cut off by the end of the bytes has no effect.
      if (i == bytes.size()) break;
      const char final = bytes[i++];
      if (!is_private) screen.csi(params, final);
    } else if (kind == ']') {
      // An operating system command (a window title): up to BEL or ESC \.
      while (i < bytes.size() && bytes[i] != '\a' && !(bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '\\')) ++i;
      i += i < bytes.size() && bytes[i] == '\a' ? 1 : 2;
    }
    // Any other escape is two bytes long.
  }
  return screen.rows();
}

bool is_report(std::string_view tail, int code) {
  // 31 is 17 + 4 + 8 + 2. Checking it first keeps every substr() below within range.
  if (tail.size() != 31 || !tail.starts_with("Runtime error") || !tail.ends_with("\r\n")) return false;
  const std::string number = std::to_string(code);
  // The code is right-aligned in columns 14 to 17: 200 is looked for at index 14, with one blank
  // at 13. The limit of four characters comes first, as the unsigned 4 - number.size() would wrap
  // beyond it.
  if (number.size() > 4 || tail.substr(17 - number.size(), number.size()) != number) return false;
  if (tail.substr(13, 4 - number.size()) != std::string(4 - number.size(), ' ')) return false;
  if (tail.substr(17, 4) != " at ") return false;
  return tail.substr(21, 8).find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}
}  // namespace testsupport
