// The code address in a run-time error report: where the program called the
// failing statement, relative to the program's image. Read against the
// program's own symbol table (ELF, or the COFF table of a Windows program),
// the call lies inside main (or inside the one function a program has of its
// own), and different statements give different addresses. Skipped where the
// program has no such table. A WebAssembly program's code has no addresses,
// and its report shows the place of the call in the source instead: there
// the program's main.cpp has the call of the statement.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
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

#include "tests/support/codes.hpp"
#include "tests/support/process.hpp"
#include "tests/support/sanitizer.hpp"

namespace {

using testsupport::Finished;
using testsupport::Launch;
using testsupport::program;
using testsupport::run;
using testsupport::Source;
using testsupport::target::kInputDirectory;
using testsupport::target::kOutOfMemory;

// A function of the program as offsets from the start of its image.
struct Range {
  std::uint64_t start;
  std::uint64_t end;
};

// The function symbols of an ELF program, by name, relative to its image
// start (__executable_start); nothing where the file has no symbol table.
std::optional<std::map<std::string, Range>> elf_functions(const std::string& bytes) {
#if HAVE_ELF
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
  (void)bytes;
#endif
  return std::nullopt;
}

// A little-endian field of a Windows program's file.
template <class T>
bool field(const std::string& bytes, std::uint64_t offset, T& into) {
  if (offset + sizeof into > bytes.size()) return false;
  into = 0;
  for (std::size_t i = 0; i < sizeof into; ++i) {
    into = static_cast<T>(into | static_cast<T>(static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[offset + i])) << (8 * i)));
  }
  return true;
}

// The function symbols of a Windows program (PE32+), by name, relative to
// its image (the module handle): each function's start from the COFF symbol
// table that the linker keeps, its end from the function table (.pdata),
// or else the next function's start. Nothing where the file has no symbols.
std::optional<std::map<std::string, Range>> pe_functions(const std::string& bytes) {
  std::uint32_t pe = 0;
  if (bytes.size() < 0x40 || bytes.compare(0, 2, "MZ") != 0 || !field(bytes, 0x3c, pe) ||
      bytes.compare(pe, 4, std::string("PE\0\0", 4)) != 0) {
    return std::nullopt;
  }
  const std::uint64_t coff = pe + 4;
  std::uint16_t section_count = 0;
  std::uint32_t symbols_at = 0;
  std::uint32_t symbol_count = 0;
  std::uint16_t optional_size = 0;
  std::uint16_t magic = 0;
  if (!field(bytes, coff + 2, section_count) || !field(bytes, coff + 8, symbols_at) || !field(bytes, coff + 12, symbol_count) ||
      !field(bytes, coff + 16, optional_size) || !field(bytes, coff + 20, magic) || magic != 0x20b || symbols_at == 0) {
    return std::nullopt;
  }
  struct Section {
    std::uint32_t address, size, raw_at, raw_size;
  };
  std::vector<Section> sections(section_count);
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::uint64_t h = coff + 20 + optional_size + 40 * i;
    Section& sec = sections[i];
    if (!field(bytes, h + 8, sec.size) || !field(bytes, h + 12, sec.address) || !field(bytes, h + 16, sec.raw_size) ||
        !field(bytes, h + 20, sec.raw_at)) {
      return std::nullopt;
    }
  }
  // Function symbols: type 0x20, in a section of the image.
  const std::uint64_t strings = symbols_at + 18ULL * symbol_count;
  std::map<std::string, std::uint32_t> starts;
  for (std::uint32_t k = 0; k < symbol_count; ++k) {
    const std::uint64_t sym = symbols_at + 18ULL * k;
    std::uint32_t value = 0;
    std::int16_t section = 0;
    std::uint16_t type = 0;
    std::uint8_t aux = 0;
    if (!field(bytes, sym + 8, value) || !field(bytes, sym + 12, section) || !field(bytes, sym + 14, type) ||
        !field(bytes, sym + 17, aux)) {
      return std::nullopt;
    }
    k += aux;
    if (type != 0x20 || section < 1 || section > section_count) continue;
    std::string name;
    std::uint32_t zeros = 0;
    std::uint32_t offset = 0;
    if (field(bytes, sym, zeros) && zeros == 0 && field(bytes, sym + 4, offset)) {
      if (strings + offset >= bytes.size()) return std::nullopt;
      name = bytes.c_str() + strings + offset;
    } else {
      name = bytes.substr(sym, 8);
      name = name.substr(0, name.find('\0'));
    }
    starts[name] = sections[static_cast<std::size_t>(section - 1)].address + value;
  }
  if (starts.empty()) return std::nullopt;
  // The function table: begin, end, unwind data, 12 bytes an entry.
  std::map<std::uint32_t, std::uint32_t> ends;
  std::uint32_t table = 0;
  std::uint32_t table_size = 0;
  if (field(bytes, coff + 20 + 112 + 3 * 8, table) && field(bytes, coff + 20 + 112 + 3 * 8 + 4, table_size)) {
    for (const Section& sec : sections) {
      if (table < sec.address || table >= sec.address + sec.raw_size) continue;
      const std::uint64_t from = sec.raw_at + (table - sec.address);
      for (std::uint64_t e = from; e + 12 <= from + table_size; e += 12) {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        if (field(bytes, e, begin) && field(bytes, e + 4, end)) ends[begin] = end;
      }
    }
  }
  std::vector<std::uint32_t> sorted;
  for (const auto& [name, start] : starts) sorted.push_back(start);
  std::sort(sorted.begin(), sorted.end());
  std::map<std::string, Range> functions;
  for (const auto& [name, start] : starts) {
    const auto end = ends.find(start);
    const auto next = std::upper_bound(sorted.begin(), sorted.end(), start);
    if (end != ends.end()) {
      functions[name] = {start, end->second};
    } else if (next != sorted.end()) {
      functions[name] = {start, *next};
    }
  }
  return functions;
}

std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::optional<std::map<std::string, Range>> functions_of(const std::string& path) {
  const std::string bytes = contents(path);
  if (auto elf = elf_functions(bytes)) return elf;
  return pe_functions(bytes);
}

// A WebAssembly module: its code has no addresses.
bool is_wasm(const std::string& path) { return contents(path).starts_with(std::string_view("\0asm", 4)); }

// The text of the program's main.cpp from the place a WebAssembly report
// shows: its line in the upper 20 bits, its column in the lower 12, both
// from 1. Empty where there is no such place.
std::string source_at(const char* program, std::uint32_t place) {
  const std::uint32_t line = place >> 12;
  const std::uint32_t column = place & 0xFFF;
  for (const auto& folder : std::filesystem::directory_iterator(CONSOLE_SOURCE_DIR)) {
    const std::filesystem::path source = folder.path() / program / "main.cpp";
    if (!std::filesystem::exists(source)) continue;
    const std::string text = contents(source);
    std::size_t at = 0;
    for (std::uint32_t k = 1; k < line && at != std::string::npos; ++k) {
      at = text.find('\n', at);
      if (at != std::string::npos) ++at;
    }
    if (line == 0 || column == 0 || at == std::string::npos) return "";
    const std::size_t end = text.find('\n', at);
    const std::string row = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return column <= row.size() ? row.substr(column - 1) : "";
  }
  return "";
}

// The function a statement calls: read_real for "S = read_real()",
// to_double for "to_double in ratio".
std::string called(std::string statement) {
  if (const std::size_t is = statement.find("= "); is != std::string::npos) statement.erase(0, is + 2);
  return statement.substr(0, statement.find_first_of("( "));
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

// A case with a limited address space runs, where the build holds the
// memory instead (WASI), the program's test build held to 64 MiB.
constexpr bool kHeld = testsupport::target::kMemoryHeldByTheBuild;

std::string program_of(const Failing& f) {
  return f.address_space && kHeld ? testsupport::memory_held_program(f.program) : program(f.program);
}

Launch launch_of(const Failing& f) {
  return Launch{.source = f.source, .address_space = kHeld ? std::nullopt : f.address_space};
}

// A failure that only shows under an address-space limit cannot be seen
// under AddressSanitizer or an emulator, unless the build holds the memory.
bool unseen(const Failing& f) { return f.address_space && !kHeld && !testsupport::kAddressSpaceLimitHolds; }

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
    {"ratiosum", "S = read_real()", "", Source::Directory, kInputDirectory, {"main"}},
    {"ratiosum", "T = read_real()", "1\nx\n", Source::File, 106, {"main"}},
    {"ratiosum", "y = to_double(S * T)", "1e200\n1e200\n", Source::File, 205, {"main"}},
    // ratio(1.2, S) is NaN for an infinite S; ratio may stand inlined in main.
    {"ratiosum", "to_double in ratio", "1e9999\n1\n", Source::File, 207, {"main", "_Z5ratiodd"}},
    {"kopecks", "N = read_integer()", "12x\n", Source::File, 106, {"main"}},
    {"kopecks", "N = read_integer()", "", Source::Directory, kInputDirectory, {"main"}},
    {"factorial", "X = read_integer()", "$G\n", Source::File, 106, {"main"}},
    {"pointedit", "line = read_line()", "", Source::Directory, kInputDirectory, {"main"}},
    {"pointedit", "line = read_line()", "\n", Source::Pipe, kOutOfMemory, {"main"}, 32 << 20, 64 << 20},
    {"bitdecode", "answer = read_line(kSymbols)", "", Source::Directory, kInputDirectory, {"main"}},
};

class ReportAddress : public ::testing::TestWithParam<Failing> {};

TEST_P(ReportAddress, IsTheCallInTheProgram) {
  const Failing& f = GetParam();
  if (unseen(f)) GTEST_SKIP() << testsupport::kNoAddressSpaceLimit;
  if (is_wasm(program(f.program))) {
    // The place of the call, the same in a second run.
    const Finished run_once = run(program_of(f), input_of(f), launch_of(f));
    ASSERT_EQ(run_once.status, f.code) << testsupport::shown(run_once.out);
    const auto place = reported_address(run_once, f.code);
    ASSERT_TRUE(place.has_value()) << testsupport::shown(run_once.out);
    EXPECT_EQ(reported_address(run(program_of(f), input_of(f), launch_of(f)), f.code), place);
    const std::string there = source_at(f.program, *place);
    EXPECT_TRUE(there.starts_with(called(f.statement) + "(")) << std::hex << "at " << *place << ": \"" << there << '"';
    return;
  }
  const auto functions = functions_of(program(f.program));
  if (!functions) GTEST_SKIP() << "no symbol table in " << f.program;
  const Finished run_once = run(program_of(f), input_of(f), launch_of(f));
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
    const auto address = reported_address(run(program_of(f), input_of(f), launch_of(f)), f.code);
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
