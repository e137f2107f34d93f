// Samples.NAME: each program's sample run (tests/programs/samples/), the one
// that the packages' checks, the benchmarks and the web tests take for
// granted, on the programs of this build: its answers from a file and
// through a pipe, with LF and with CR LF line ends, give the sample's bytes
// (for a random program, its output starts with them) and its exit status.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console_samples.hpp"
#include "tests/support/process.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::run;
using testsupport::shown;
using testsupport::Source;
using testsupport::samples::kSamples;
using testsupport::samples::Sample;

// The bytes of a file; a test fails on one it cannot read.
std::string contents(const char* path) {
  std::string bytes;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "rb"), &std::fclose);
  if (!file) {
    ADD_FAILURE() << "cannot read " << path;
    return bytes;
  }
  char chunk[4096];
  while (const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get())) bytes.append(chunk, got);
  return bytes;
}

std::string with_crlf(std::string_view lines) {
  std::string out;
  for (const char c : lines) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void expect_sample(const Sample& sample) {
  const std::string answers = *sample.answers != '\0' ? contents(sample.answers) : std::string();
  const std::string out = contents(sample.out);
  const int status = std::stoi(contents(sample.status));
  ASSERT_FALSE(out.empty()) << sample.out << " is empty";
  std::vector<std::string> inputs = {answers};
  if (answers.find('\n') != std::string::npos) inputs.push_back(with_crlf(answers));
  for (const std::string& input : inputs) {
    for (const Source source : {Source::File, Source::Pipe}) {
      SCOPED_TRACE(std::string(source == Source::File ? "from a file" : "through a pipe") + ", input \"" +
                   shown(input) + '"');
      const Finished f = run(testsupport::program(sample.name), input, Launch{.source = source});
      if (sample.caption_only) {
        EXPECT_EQ(shown(f.out.substr(0, out.size())), shown(out)) << "the start of \"" << shown(f.out) << '"';
      } else {
        EXPECT_EQ(shown(f.out), shown(out));
      }
      EXPECT_EQ(f.status, status);
    }
  }
}

class SampleRun : public ::testing::Test {
 public:
  explicit SampleRun(const Sample& sample) : sample_(sample) {}
  void TestBody() override { expect_sample(sample_); }

 private:
  const Sample& sample_;
};

// One test a program, named Samples.NAME.
[[maybe_unused]] const bool registered = [] {
  for (const Sample& sample : kSamples) {
    ::testing::RegisterTest("Samples", sample.name, nullptr, nullptr, __FILE__, __LINE__,
                            [&sample]() -> ::testing::Test* { return new SampleRun(sample); });
  }
  return true;
}();

}  // namespace
