// The code address in a run-time error report: where the program called the
// failing statement, relative to the program's image. Read against the
// program's own ELF symbol table, the call lies inside main (or inside the
// one function a program has of its own), and different statements give
// different addresses. Skipped where the program has no such table.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#if __has_include(<elf.h>)
#include <elf.h>
#define HAVE_ELF 1
#endif

#include "tests/support/process.hpp"
#include "tests/support/sanitizer.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Source;

// A function of the program as offsets from the start of its image.
struct Range {
  std::uint64_t start;
  std::uint64_t end;
};

// The function symbols of an ELF program, by name, relative to its image
// start (__executable_start); nothing where the file has no symbol table.
std::optional<std::map<std::string, Range>> functions_of(const std::string& path) {
#if HAVE_ELF
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto at = [&](std::uint64_t offset, auto& into) {
    if (offset + sizeof into > bytes.size()) return false;
    std::memcpy(&into, bytes.data() + offset, sizeof into);
    return true;
  };
  Elf64_Ehdr header{};
  if (!at(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
    return std::nullopt;
  }
  std::vector<Elf64_Shdr> sections(header.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (!at(header.e_shoff + i * header.e_shentsize, sections[i])) return std::nullopt;
  }
  for (const Elf64_Shdr& table : sections) {
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size() || table.sh_entsize != sizeof(Elf64_Sym)) continue;
    const Elf64_Shdr& names = sections[table.sh_link];
    std::map<std::string, Range> functions;
    std::optional<std::uint64_t> image;
    for (std::uint64_t k = 0; k < table.sh_size / sizeof(Elf64_Sym); ++k) {
      Elf64_Sym symbol{};
      if (!at(table.sh_offset + k * sizeof symbol, symbol) || symbol.st_name >= names.sh_size) return std::nullopt;
      const std::string name(bytes.c_str() + names.sh_offset + symbol.st_name);
      if (name == "__executable_start") image = symbol.st_value;
      if (ELF64_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_size != 0) {
        functions[name] = {symbol.st_value, symbol.st_value + symbol.st_size};
      }
    }
    if (!image) return std::nullopt;
    for (auto& [name, range] : functions) range = {range.start - *image, range.end - *image};
    return functions;
  }
#else
  (void)path;
#endif
  return std::nullopt;
}

struct Failing {
  const char* program;
  const char* statement;  // which statement of the program fails
  std::string input;
  Source source;
  int code;
  std::vector<std::string> callers;  // the functions the call may lie in
  std::optional<std::uint64_t> address_space = {};  // the program's address space, where limited
  std::size_t filler = 0;  // this many "x" go before the input, made only when the case runs
};

std::string input_of(const Failing& f) { return std::string(f.filler, 'x') + f.input; }

Launch launch_of(const Failing& f) { return Launch{.source = f.source, .address_space = f.address_space}; }

// A failure that only shows under an address-space limit cannot be seen
// under AddressSanitizer or an emulator.
bool unseen(const Failing& f) { return f.address_space && !testsupport::kAddressSpaceLimitHolds; }

void PrintTo(const Failing& f, std::ostream* os) {
  *os << f.program << ' ';
  if (f.filler != 0) *os << f.filler << " x then ";
  *os << '"' << testsupport::shown(f.input.substr(0, 40)) << (f.input.size() > 40 ? "...\" " : "\" ") << f.code;
}

// The report's address, from the end of the output.
std::optional<std::uint32_t> reported_address(const Finished& f, int code) {
  if (f.out.size() < 31 || !testsupport::is_report(std::string_view(f.out).substr(f.out.size() - 31), code)) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(std::stoul(f.out.substr(f.out.size() - 10, 8), nullptr, 16));
}

const std::vector<Failing> kFailing = {
    {"ratiosum", "S = read_real()", "x\n", Source::File, 106, {"main"}},
    {"ratiosum", "S = read_real()", "1e309\n", Source::File, 205, {"main"}},
    {"ratiosum", "S = read_real()", "", Source::Directory, 21, {"main"}},
    {"ratiosum", "T = read_real()", "1\nx\n", Source::File, 106, {"main"}},
    {"ratiosum", "y = to_double(S * T)", "1e200\n1e200\n", Source::File, 205, {"main"}},
    // ratio(1.2, S) is NaN for an infinite S; ratio may stand inlined in main.
    {"ratiosum", "to_double in ratio", "1e9999\n1\n", Source::File, 207, {"main", "_Z5ratiodd"}},
    {"kopecks", "N = read_integer()", "12x\n", Source::File, 106, {"main"}},
    {"kopecks", "N = read_integer()", "", Source::Directory, 21, {"main"}},
    {"factorial", "X = read_integer()", "$G\n", Source::File, 106, {"main"}},
    {"pointedit", "line = read_line()", "", Source::Directory, 21, {"main"}},
    {"pointedit", "line = read_line()", "\n", Source::Pipe, 12, {"main"}, 32 << 20, 64 << 20},
    {"bitdecode", "answer = read_line(kSymbols)", "", Source::Directory, 21, {"main"}},
};

class ReportAddress : public ::testing::TestWithParam<Failing> {};

TEST_P(ReportAddress, IsTheCallInTheProgram) {
  const Failing& f = GetParam();
  if (unseen(f)) GTEST_SKIP() << testsupport::kNoAddressSpaceLimit;
  const auto functions = functions_of(program(f.program));
  if (!functions) GTEST_SKIP() << "no ELF symbol table in " << f.program;
  const Finished run_once = run(program(f.program), input_of(f), launch_of(f));
  ASSERT_EQ(run_once.status, f.code) << testsupport::shown(run_once.out);
  const auto address = reported_address(run_once, f.code);
  ASSERT_TRUE(address.has_value()) << testsupport::shown(run_once.out);
  // The address is the call's return address: the call instruction ends
  // there, so its last byte lies in the calling function.
  bool inside = false;
  for (const std::string& name : f.callers) {
    const auto found = functions->find(name);
    if (found != functions->end() && *address > found->second.start && *address <= found->second.end) inside = true;
  }
  EXPECT_TRUE(inside) << std::hex << "address " << *address << ", main at " << functions->at("main").start << " to "
                      << functions->at("main").end;
}

INSTANTIATE_TEST_SUITE_P(FailingStatements, ReportAddress, ::testing::ValuesIn(kFailing));

// Each statement reports its own call, whichever way it fails: within a
// program two failures share an address exactly when they are failures of
// the same statement.
TEST(ReportAddress, OneAddressPerStatement) {
  std::map<std::pair<std::string, std::string>, std::uint32_t> address_of;
  for (const Failing& f : kFailing) {
    if (unseen(f)) continue;
    const auto address = reported_address(run(program(f.program), input_of(f), launch_of(f)), f.code);
    ASSERT_TRUE(address.has_value()) << f.program << " \"" << testsupport::shown(f.input) << '"';
    const auto known = address_of.try_emplace({f.program, f.statement}, *address).first;
    EXPECT_EQ(known->second, *address) << f.program << ": " << f.statement;
    for (const auto& [other, other_address] : address_of) {
      if (other.first == f.program && other.second != f.statement) {
        EXPECT_NE(other_address, *address) << f.program << ": " << f.statement << " and " << other.second;
      }
    }
  }
}

}  // namespace
