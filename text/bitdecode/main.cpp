// bitdecode: asks for ten 0/1 symbols and prints them decoded: the first
// symbol is the start value, and each further "1" keeps the value while a
// "0" changes it. A shorter answer gives as many symbols as it has.

#include <cstddef>

#include "common/console.hpp"
#include "text/bitdecode/decode.hpp"

using rt::finish;
using rt::Line;
using rt::read_line;
using rt::write;
using rt::writeln;
using text::kSymbols;

Line answer;
text::Symbols decoded;
std::size_t count;

int main() {
  writeln("Vvedite posledovatelnost 0 i 1 is ", kSymbols, " simvolov:");
  answer = read_line(kSymbols);

  count = text::decode_symbols(answer, decoded);

  writeln("Rasshifrovka: ");
  for (std::size_t k = 0; k < count; ++k) write(decoded[k] ? '1' : '0');
  finish();
}
