#include "tests/support/process.hpp"

#include "tests/support/fd.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

#ifndef CONSOLE_BIN_DIR
#error "CONSOLE_BIN_DIR names the folder of the built programs"
#endif

namespace testsupport {
namespace {

[[noreturn]] void fail(const char* what) { throw std::runtime_error(std::string(what) + ": " + std::strerror(errno)); }

std::string temp_path(const char* tag) {
  std::string path = std::string(P_tmpdir) + "/console-test-" + tag + "-XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) fail("mkstemp");
  ::close(fd);
  return path;
}

std::vector<char*> environment(const Launch& how, std::vector<std::string>& storage) {
  for (char** e = environ; *e != nullptr; ++e) storage.emplace_back(*e);
  for (const auto& [k, v] : how.env) storage.push_back(k + "=" + v);
  std::vector<char*> env;
  for (auto& s : storage) env.push_back(s.data());
  env.push_back(nullptr);
  return env;
}

// In the child, before the exec: what Launch asks of standard error and
// of the address space.
void limit_child(const Launch& how, const std::string& err_file) {
  if (how.capture_err) {
    const int fd = ::open(err_file.c_str(), O_WRONLY | O_TRUNC);
    ::dup2(fd, 2);
    ::close(fd);
  }
  if (how.address_space) {
    const rlimit limit{static_cast<rlim_t>(*how.address_space), static_cast<rlim_t>(*how.address_space)};
    ::setrlimit(RLIMIT_AS, &limit);
  }
}

void reap(int pid, Finished& result) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

std::string program(std::string_view name) { return std::string(CONSOLE_BIN_DIR) + "/" + std::string(name); }

Finished run(const std::string& path, std::string_view input, const Launch& how) {
  std::signal(SIGPIPE, SIG_IGN);
  Finished result;
  std::string in_file;
  std::string out_file;
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (how.source == Source::File) {
    in_file = temp_path("in");
    const int fd = ::open(in_file.c_str(), O_WRONLY | O_TRUNC);
    write_all(fd, input);
    ::close(fd);
  }
  if (how.source == Source::Pipe && ::pipe2(in_pipe, O_CLOEXEC) != 0) fail("pipe");
  if ((how.sink == Sink::Pipe || how.sink == Sink::BrokenPipe) && ::pipe2(out_pipe, O_CLOEXEC) != 0) fail("pipe");
  if (how.sink == Sink::File) out_file = temp_path("out");
  const std::string err_file = how.capture_err ? temp_path("err") : std::string();
  if (how.sink == Sink::BrokenPipe) {
    ::close(out_pipe[0]);
    out_pipe[0] = -1;
  }

  std::vector<std::string> storage;
  std::vector<char*> env = environment(how, storage);
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    switch (how.source) {
      case Source::File: {
        const int fd = ::open(in_file.c_str(), O_RDONLY);
        ::dup2(fd, 0);
        ::close(fd);
        break;
      }
      case Source::Pipe: ::dup2(in_pipe[0], 0); break;
      case Source::Directory: {
        const int fd = ::open("/", O_RDONLY | O_DIRECTORY);
        ::dup2(fd, 0);
        ::close(fd);
        break;
      }
      case Source::Closed: ::close(0); break;
    }
    switch (how.sink) {
      case Sink::Pipe:
      case Sink::BrokenPipe: ::dup2(out_pipe[1], 1); break;
      case Sink::File: {
        const int fd = ::open(out_file.c_str(), O_WRONLY | O_TRUNC);
        ::dup2(fd, 1);
        ::close(fd);
        break;
      }
      case Sink::DevFull: {
        const int fd = ::open("/dev/full", O_WRONLY);
        ::dup2(fd, 1);
        ::close(fd);
        break;
      }
      case Sink::Closed: ::close(1); break;
    }
    limit_child(how, err_file);
    // The program starts with the default disposition of SIGPIPE.
    std::signal(SIGPIPE, SIG_DFL);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execve(path.c_str(), argv, env.data());
    ::_exit(127);
  }

  std::thread feeder;
  if (how.source == Source::Pipe) {
    ::close(in_pipe[0]);
    feeder = std::thread([fd = in_pipe[1], input] {
      write_all(fd, input);  // a program that stops reading early is fine
      ::close(fd);
    });
  }
  if (out_pipe[1] >= 0) ::close(out_pipe[1]);
  if (how.sink == Sink::Pipe) {
    result.out = read_all(out_pipe[0]);
    ::close(out_pipe[0]);
  }
  reap(pid, result);
  if (feeder.joinable()) feeder.join();
  if (how.sink == Sink::File) {
    const int fd = ::open(out_file.c_str(), O_RDONLY);
    result.out = read_all(fd);
    ::close(fd);
    ::unlink(out_file.c_str());
  }
  if (!in_file.empty()) ::unlink(in_file.c_str());
  if (how.capture_err) {
    const int fd = ::open(err_file.c_str(), O_RDONLY);
    result.err = read_all(fd);
    ::close(fd);
    ::unlink(err_file.c_str());
  }
  return result;
}

Terminal::Terminal(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<std::string> storage;
  std::vector<char*> environment_of_child = environment(Launch{.env = env}, storage);
  termios mode{};
  ::cfmakeraw(&mode);
  // Canonical input as a user types it, but no echo and no output processing.
  mode.c_lflag |= ICANON;
  mode.c_iflag |= ICRNL;
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  mode.c_cc[VEOF] = 4;
  winsize size{24, 80, 0, 0};
  const pid_t pid = ::forkpty(&master_, nullptr, &mode, &size);
  if (pid < 0) fail("forkpty");
  if (pid == 0) {
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    ::execve(path.c_str(), argv, environment_of_child.data());
    ::_exit(127);
  }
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
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::string_view(screen_).ends_with(text)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !read_once(static_cast<int>(left.count()))) return false;
  }
  return true;
}

std::string Terminal::drain(std::chrono::milliseconds quiet) {
  const std::size_t before = screen_.size();
  while (read_once(static_cast<int>(quiet.count()))) {
  }
  return screen_.substr(before);
}

void Terminal::type(std::string_view keys) { write_all(master_, keys); }

Finished Terminal::finish() {
  while (read_once(10000)) {
  }
  Finished result;
  reap(pid_, result);
  pid_ = -1;
  result.out = screen_;
  return result;
}

}  // namespace testsupport

namespace testsupport {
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
}  // namespace testsupport

namespace testsupport {
bool is_report(std::string_view tail, int code) {
  if (tail.size() != 31 || !tail.starts_with("Runtime error") || !tail.ends_with("\r\n")) return false;
  const std::string number = std::to_string(code);
  if (number.size() > 4 || tail.substr(17 - number.size(), number.size()) != number) return false;
  if (tail.substr(13, 4 - number.size()) != std::string(4 - number.size(), ' ')) return false;
  if (tail.substr(17, 4) != " at ") return false;
  return tail.substr(21, 8).find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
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
