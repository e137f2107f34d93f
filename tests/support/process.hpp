#pragma once
// Runs a built program the way a user or a grader meets it: given bytes on
// standard input, standard output captured, or both on a pseudo-terminal.

#include <chrono>
#include <cstdint>
#include <optional>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

enum class Source {
  File,       // the bytes in a regular file
  Pipe,       // the bytes written into a pipe
  Directory,  // a directory: every read is refused
  Closed,     // no standard input at all
};

enum class Sink {
  Pipe,        // captured through a pipe
  File,        // captured in a regular file
  DevFull,     // /dev/full: every write is refused
  Closed,      // no standard output at all
  BrokenPipe,  // a pipe whose reader has gone
};

struct Launch {
  Source source = Source::File;
  Sink sink = Sink::Pipe;
  std::vector<std::pair<std::string, std::string>> env = {};  // added to the environment
  // Standard error captured into Finished::err; else it is the test's own.
  bool capture_err = false;
  // The program's address space in bytes (RLIMIT_AS): every mapping counts,
  // its code, stack and heap included.
  std::optional<std::uint64_t> address_space = {};
  // A run that ends as when the launcher failed to start the program
  // (status 1, nothing written) is started once more, and only once: by
  // default where the launcher is wine, which now and then fails so when
  // many programs start at once.
  std::optional<bool> once_more_if_not_started = {};
  // The largest file the program may write, in bytes (RLIMIT_FSIZE): a
  // write past it is refused.
  std::optional<std::uint64_t> file_size = {};
  // With Sink::Pipe: once this many bytes of standard output have arrived,
  // the program's peak resident memory so far is taken (Linux: VmHWM in
  // /proc/PID/status), while it waits for the rest to be read.
  std::optional<std::size_t> peak_resident_after = {};
  // The program's ends of the pipes (Source::Pipe, Sink::Pipe) non-blocking,
  // as another program on them may leave them: a read with nothing there yet,
  // or a write with no room yet, is answered "try again" (EAGAIN).
  bool non_blocking = false;
  // With Source::Pipe: the input is written only this long after the start.
  std::chrono::milliseconds input_after{0};
  // With Sink::Pipe: standard output is read only this long after the start,
  // the pipe filling up meanwhile. With Sink::BrokenPipe: the reader goes
  // away only then, having read nothing.
  std::chrono::milliseconds output_after{0};
};

struct Finished {
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, where Launch::capture_err asked for it
  int status = -1;  // exit status, or -1 when the program was killed
  int signal = 0;   // the signal that ended it, if any
  // Where Launch::peak_resident_after asked for it: the program's peak
  // resident memory, in bytes, by then.
  std::uint64_t peak_resident = 0;
};

// Path of a built program, from the folder the build puts them in.
std::string program(std::string_view name);
// The names of the programs, as programs.txt lists them.
std::vector<std::string> program_names();
// Path of the test build of a random program whose draws a test sets
// (tests/support/scripted.hpp).
std::string scripted_program(std::string_view name);
// Path of the test build of a program whose memory the build holds to
// 64 MiB (WASI: the module's own limit), where a limit of the address space
// would fall on the runtime that runs it (target::kMemoryHeldByTheBuild).
std::string memory_held_program(std::string_view name);

// A program is started through the build's launcher, if it has one (an
// emulator for a cross build): its words, then the program's path. A child
// that cannot set up its standard input or output or cannot start the
// program ends with kStartFailed; run() and Terminal then throw
// std::runtime_error naming the step that failed.
inline constexpr int kStartFailed = 125;
std::vector<std::string> launcher();

Finished run(const std::string& path, std::string_view input, const Launch& how = {});

// What the terminal's line discipline makes of the keys typed: lines as a
// user types them at a POSIX terminal (a CR typed reads as LF, a line goes
// to the program when it ends), or nothing at all, for a console that
// reads the keys itself and edits its lines on its own (wine's).
enum class Keys { Lines, Raw };

// A program on a pseudo-terminal: standard input and output are the slave
// side. Echo and output processing are off, so what is read is exactly
// what the program wrote.
class Terminal {
 public:
  // With `non_blocking`, the terminal is left non-blocking for the program,
  // as another program on it may leave it.
  explicit Terminal(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env = {},
                    Keys keys = Keys::Lines, bool non_blocking = false);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Reads until the screen so far ends with `text`; false on timeout or end.
  bool wait_for(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads until `done` holds for the screen so far; false on timeout or end.
  bool wait_until(const std::function<bool(const std::string&)>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Reads whatever arrives within `quiet` of silence.
  std::string drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
  void type(std::string_view keys);
  // Reads to the end and waits for the program.
  Finished finish();

  const std::string& screen() const { return screen_; }

 private:
  void start();
  bool read_once(int timeout_ms);
  bool start_again();

  std::string path_;
  std::vector<std::pair<std::string, std::string>> env_;
  Keys keys_;
  bool non_blocking_;
  bool typed_ = false;
  bool started_again_ = false;
  int master_ = -1;
  int pid_ = -1;
  std::string screen_;
};

}  // namespace testsupport

namespace testsupport {
// Bytes as a readable C string literal body, for test names and messages.
std::string shown(std::string_view bytes);

// The rows a terminal of `width` columns shows once it has drawn `bytes`,
// each without its trailing blanks: printable bytes at the cursor (wrapping
// at the last column), CR, LF, backspace, tab, and the cursor and erase
// sequences of ANSI terminals (CSI A, B, C, D, G, H, f, J, K); every other
// sequence is left out. The screen grows downwards and never scrolls.
std::vector<std::string> screen_rows(std::string_view bytes, int width = 80);
}  // namespace testsupport

namespace testsupport {
// True when `tail` is exactly one run-time error report for `code`:
// "Runtime error", the code ending at the 17th character, " at ", eight
// upper-case hexadecimal digits, CR LF.
bool is_report(std::string_view tail, int code);
}  // namespace testsupport

namespace testsupport {
// Runs the program with `input` from a regular file and again through a
// pipe: each run must write exactly `out` and end with status 0.
void expect_dialogue(const std::string& path, std::string_view input, std::string_view out);

// Runs the program with `input`: it must write `before`, then the run-time
// error report for `code`, and end with `code` as its status.
void expect_report(const std::string& path, std::string_view input, std::string_view before, int code);
}  // namespace testsupport
