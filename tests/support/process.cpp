#include "tests/support/process.hpp"

#include "console_launch.hpp"
#include "support/fd.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace testsupport {
using support::read_all;
using support::write_all;
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

// A descriptor, closed at the end of its scope.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(other.release()) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Fd read;
  Fd write;
};

Pipe make_pipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) fail("pipe");
  return {Fd(ends[0]), Fd(ends[1])};
}

// A temporary file, removed at the end of its scope.
class TempFile {
 public:
  explicit TempFile(const char* tag) : path_(std::string(P_tmpdir) + "/console-test-" + tag + "-XXXXXX") {
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) fail("mkstemp");
    ::close(fd);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A launcher word without a slash is looked up on PATH, as a shell would.
std::string find_on_path(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    const std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
  }
  throw std::runtime_error("the launcher " + name + " is not on PATH");
}

// Everything the child needs to start the program, made before the fork so
// that the child only makes system calls: the file it executes (the
// launcher, or else the program), its arguments and its environment.
class Command {
 public:
  Command(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
      throw std::runtime_error("no program to start at " + path);
    }
    for (const char* const* w = launch::kLauncher; *w != nullptr; ++w) words_.emplace_back(*w);
    words_.push_back(path);
    file_ = find_on_path(words_.front());
    for (auto& w : words_) argv_.push_back(w.data());
    argv_.push_back(nullptr);
    for (char** e = environ; *e != nullptr; ++e) env_.emplace_back(*e);
    for (const auto& [k, v] : env) env_.push_back(k + "=" + v);
    for (auto& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  const char* file() const { return file_.c_str(); }
  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> words_;
  std::string file_;
  std::vector<char*> argv_;
  std::vector<std::string> env_;
  std::vector<char*> envp_;
};

// Between the fork and the exec a failed step is sent to the parent through
// a close-on-exec pipe, which a successful exec closes empty, and ends the
// child with kStartFailed.
struct StartFailure {
  int error = 0;
  char step[80] = {};
};

[[noreturn]] void child_failed(int report, const char* step) {
  StartFailure f;
  f.error = errno;
  std::strncpy(f.step, step, sizeof f.step - 1);
  [[maybe_unused]] const ssize_t n = ::write(report, &f, sizeof f);
  ::_exit(kStartFailed);
}

// Opens `file` as descriptor `target` in the child.
void open_as(int report, int target, const char* file, int flags, const char* step) {
  const int fd = ::open(file, flags);
  if (fd < 0) child_failed(report, step);
  if (fd != target) {
    if (::dup2(fd, target) < 0) child_failed(report, step);
    ::close(fd);
  }
}

void dup_as(int report, int fd, int target, const char* step) {
  if (::dup2(fd, target) < 0) child_failed(report, step);
}

// The open file behind fd non-blocking, for every descriptor on it.
bool make_non_blocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

[[noreturn]] void exec(int report, const Command& command) {
  ::execve(command.file(), command.argv(), command.envp());
  child_failed(report, "exec");
}

// In the child, before the exec: what Launch asks of standard error and
// of the address space and the file size.
void limit_child(int report, const Launch& how, const TempFile* err_file) {
  if (how.capture_err) {
    open_as(report, 2, err_file->path().c_str(), O_WRONLY | O_TRUNC, "open the error file as standard error");
  }
  if (how.address_space) {
    const rlimit limit{static_cast<rlim_t>(*how.address_space), static_cast<rlim_t>(*how.address_space)};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) child_failed(report, "limit the address space");
  }
  if (how.file_size) {
    const rlimit limit{static_cast<rlim_t>(*how.file_size), static_cast<rlim_t>(*how.file_size)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) child_failed(report, "limit the file size");
  }
}

// Up to n bytes from fd, fewer only at its end.
std::string read_some(int fd, std::size_t n) {
  std::string out(n, '\0');
  std::size_t got = 0;
  while (got < n) {
    const ssize_t k = ::read(fd, out.data() + got, n - got);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) break;
    got += static_cast<std::size_t>(k);
  }
  out.resize(got);
  return out;
}

// The peak resident memory of a running process (VmHWM), in bytes; 0 where
// the system does not say.
std::uint64_t peak_resident(int pid) {
  const Fd fd(::open(("/proc/" + std::to_string(pid) + "/status").c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return 0;
  const std::string status = read_all(fd.get());
  const std::size_t at = status.find("VmHWM:");
  if (at == std::string::npos) return 0;
  return std::strtoull(status.c_str() + at + 6, nullptr, 10) * 1024;  // in kB
}

void reap(int pid, Finished& result) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// In the parent: waits for the child's exec, or else reaps the child and
// throws what it reported.
void await_start(Fd& report, int pid, const std::string& path) {
  StartFailure f;
  ssize_t n;
  do {
    n = ::read(report.get(), &f, sizeof f);
  } while (n < 0 && errno == EINTR);
  report.reset();
  if (n <= 0) return;
  Finished ended;
  reap(pid, ended);
  f.step[sizeof f.step - 1] = '\0';
  throw std::runtime_error("starting " + path + ": " + f.step + " failed: " + std::strerror(f.error) +
                           " (the child ended with status " + std::to_string(ended.status) + ")");
}

}  // namespace

std::vector<std::string> launcher() { return {std::begin(launch::kLauncher), std::end(launch::kLauncher) - 1}; }

std::string program(std::string_view name) {
  return std::string(launch::kBinDir) + "/" + std::string(name) + launch::kSuffix;
}

std::vector<std::string> program_names() {
  return {std::begin(launch::kPrograms), std::end(launch::kPrograms) - 1};
}

std::string scripted_program(std::string_view name) {
  return std::string(launch::kScriptedBinDir) + "/" + std::string(name) + "_scripted" + launch::kSuffix;
}

std::string memory_held_program(std::string_view name) {
  return std::string(launch::kScriptedBinDir) + "/" + std::string(name) + "_64mib" + launch::kSuffix;
}

namespace {

// wine now and then fails to start a program when many start at once: it
// ends with status 1, and the program has written nothing. A run that ends
// so under that launcher is started once more, and only once, so that a
// program that really fails so still fails its test.
bool start_failed(const Finished& f) { return f.signal == 0 && f.status == 1 && f.out.empty(); }

Finished run_once(const std::string& path, std::string_view input, const Launch& how) {
  const Command command(path, how.env);
  Finished result;
  std::optional<TempFile> in_file;
  std::optional<TempFile> out_file;
  Pipe in_pipe;
  Pipe out_pipe;
  if (how.source == Source::File) {
    in_file.emplace("in");
    Fd fd(::open(in_file->path().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0 || !write_all(fd.get(), input)) fail("writing the input file " + in_file->path());
  }
  if (how.source == Source::Pipe) in_pipe = make_pipe();
  if (how.sink == Sink::Pipe || how.sink == Sink::BrokenPipe) out_pipe = make_pipe();
  if (how.non_blocking) {
    // The program's ends only: the test's own stay blocking.
    if (in_pipe.read.get() >= 0 && !make_non_blocking(in_pipe.read.get())) fail("fcntl O_NONBLOCK");
    if (out_pipe.write.get() >= 0 && !make_non_blocking(out_pipe.write.get())) fail("fcntl O_NONBLOCK");
  }
  if (how.sink == Sink::File) out_file.emplace("out");
  if (how.sink == Sink::BrokenPipe && how.output_after.count() == 0) out_pipe.read.reset();
  std::optional<TempFile> err_file;
  if (how.capture_err) err_file.emplace("err");

  Pipe report = make_pipe();
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    const int r = report.write.get();
    switch (how.source) {
      case Source::File:
        open_as(r, 0, in_file->path().c_str(), O_RDONLY, "open the input file as standard input");
        break;
      case Source::Pipe: dup_as(r, in_pipe.read.get(), 0, "dup2 the input pipe to standard input"); break;
      case Source::Directory: open_as(r, 0, "/", O_RDONLY | O_DIRECTORY, "open / as standard input"); break;
      case Source::Closed: ::close(0); break;
    }
    switch (how.sink) {
      case Sink::Pipe:
      case Sink::BrokenPipe: dup_as(r, out_pipe.write.get(), 1, "dup2 the output pipe to standard output"); break;
      case Sink::File:
        open_as(r, 1, out_file->path().c_str(), O_WRONLY | O_TRUNC, "open the output file as standard output");
        break;
      case Sink::DevFull: open_as(r, 1, "/dev/full", O_WRONLY, "open /dev/full as standard output"); break;
      case Sink::Closed: ::close(1); break;
    }
    limit_child(r, how, err_file ? &*err_file : nullptr);
    // The program starts with the default dispositions of SIGPIPE and
    // SIGXFSZ, whatever the test's own are.
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    exec(r, command);
  }
  report.write.reset();
  in_pipe.read.reset();
  out_pipe.write.reset();
  await_start(report.read, pid, path);

  std::thread feeder;
  if (how.source == Source::Pipe) {
    feeder = std::thread([fd = in_pipe.write.release(), input, after = how.input_after] {
      std::this_thread::sleep_for(after);
      write_all(fd, input);  // a program that stops reading early is fine
      ::close(fd);
    });
  }
  if (how.sink == Sink::Pipe) {
    std::this_thread::sleep_for(how.output_after);
    if (how.peak_resident_after) {
      result.out = read_some(out_pipe.read.get(), *how.peak_resident_after);
      result.peak_resident = peak_resident(pid);
    }
    result.out += read_all(out_pipe.read.get());
    out_pipe.read.reset();
  }
  if (how.sink == Sink::BrokenPipe && out_pipe.read.get() >= 0) {
    std::this_thread::sleep_for(how.output_after);
    out_pipe.read.reset();
  }
  reap(pid, result);
  if (feeder.joinable()) feeder.join();
  if (how.sink == Sink::File) {
    const Fd fd(::open(out_file->path().c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("reading the output file " + out_file->path());
    result.out = read_all(fd.get());
  }
  if (err_file) {
    const Fd fd(::open(err_file->path().c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) fail("reading the error file " + err_file->path());
    result.err = read_all(fd.get());
  }
  return result;
}

}  // namespace

Finished run(const std::string& path, std::string_view input, const Launch& how) {
  std::signal(SIGPIPE, SIG_IGN);
  Finished result = run_once(path, input, how);
  if (how.once_more_if_not_started.value_or(launch::kStartMayFail) && start_failed(result)) {
    std::fprintf(stderr, "%s ended with status 1 and wrote nothing, as when wine fails to start it: once more\n",
                 path.c_str());
    result = run_once(path, input, how);
  }
  return result;
}

Terminal::Terminal(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env, Keys keys,
                   bool non_blocking)
    : path_(path), env_(env), keys_(keys), non_blocking_(non_blocking) {
  start();
}

void Terminal::start() {
  const Command command(path_, env_);
  termios mode{};
  ::cfmakeraw(&mode);
  // No echo and no output processing; with Keys::Lines canonical input as a
  // user types it.
  if (keys_ == Keys::Lines) {
    mode.c_lflag |= ICANON;
    mode.c_iflag |= ICRNL;
  }
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  mode.c_cc[VEOF] = 4;
  winsize size{24, 80, 0, 0};
  Pipe report = make_pipe();
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, &mode, &size);
  if (pid < 0) fail("forkpty");
  if (pid == 0) {
    // Standard input, output and error are the one open terminal.
    if (non_blocking_ && !make_non_blocking(0)) child_failed(report.write.get(), "make the terminal non-blocking");
    exec(report.write.get(), command);
  }
  Fd master_fd(master);
  report.write.reset();
  await_start(report.read, pid, path_);
  master_ = master_fd.release();
  pid_ = pid;
}

Terminal::~Terminal() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

bool Terminal::read_once(int timeout_ms) {
  pollfd p{master_, POLLIN, 0};
  const int ready = ::poll(&p, 1, timeout_ms);
  if (ready <= 0) return false;
  char chunk[4096];
  const ssize_t n = ::read(master_, chunk, sizeof chunk);
  if (n <= 0) return false;  // EIO once the program has closed the terminal
  screen_.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool Terminal::wait_for(std::string_view text, std::chrono::milliseconds limit) {
  return wait_until([text](const std::string& screen) { return std::string_view(screen).ends_with(text); }, limit);
}

bool Terminal::wait_until(const std::function<bool(const std::string&)>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done(screen_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() > 0 && read_once(static_cast<int>(left.count()))) continue;
    if (!start_again()) return false;
  }
  return true;
}

// As run(): a program that ended with status 1 before it showed anything or
// was typed at is started once more under a launcher that may fail so.
bool Terminal::start_again() {
  if (!launch::kStartMayFail || started_again_ || typed_ || !screen_.empty()) return false;
  // The end of the terminal comes a moment before the end of the program.
  siginfo_t info{};
  for (int waited = 0; waited < 50; ++waited) {
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
    if (info.si_pid != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (info.si_pid == 0 || info.si_code != CLD_EXITED || info.si_status != 1) return false;
  std::fprintf(stderr, "%s ended with status 1 and showed nothing, as when wine fails to start it: once more\n",
               path_.c_str());
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  ::close(master_);
  master_ = -1;
  started_again_ = true;
  start();
  return true;
}

std::string Terminal::drain(std::chrono::milliseconds quiet) {
  const std::size_t before = screen_.size();
  while (read_once(static_cast<int>(quiet.count()))) {
  }
  return screen_.substr(before);
}

void Terminal::type(std::string_view keys) {
  typed_ = true;
  write_all(master_, keys);
}

Finished Terminal::finish() {
  while (read_once(10000) || start_again()) {
  }
  // A program that still runs ten seconds after its terminal went quiet
  // waits for input it will not get: it is killed, and shows as killed.
  const auto ended = [this] {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ended() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!ended()) ::kill(pid_, SIGKILL);
  Finished result;
  reap(pid_, result);
  pid_ = -1;
  result.out = screen_;
  return result;
}

}  // namespace testsupport

namespace testsupport {
void expect_dialogue(const std::string& path, std::string_view input, std::string_view out) {
  for (const Source source : {Source::File, Source::Pipe}) {
    const Finished f = run(path, input, Launch{.source = source});
    EXPECT_EQ(shown(f.out), shown(out)) << "input \"" << shown(input) << '"';
    EXPECT_EQ(f.status, 0) << "input \"" << shown(input) << '"';
  }
}

void expect_report(const std::string& path, std::string_view input, std::string_view before, int code) {
  const Finished f = run(path, input);
  EXPECT_EQ(f.status, code) << "input \"" << shown(input) << '"';
  ASSERT_TRUE(std::string_view(f.out).starts_with(before)) << shown(f.out);
  EXPECT_TRUE(is_report(std::string_view(f.out).substr(before.size()), code)) << shown(f.out);
}
}  // namespace testsupport
