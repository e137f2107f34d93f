// pointedit: asks for a line of symbols, drops the commas before its first
// point, turns every "3" after that point into "+" and prints the line.

#include "common/console.hpp"
#include "text/pointedit/edit.hpp"

using rt::finish;
using rt::Line;
using rt::read_line;
using rt::writeln;

Line line;

int main() {
  writeln("Vvedite posledovatelnost simvolov: ");
  line = read_line();

  const text::EditedLine result = text::point_edit(line);

  writeln("Resultat:");
  writeln(result.head, '.', result.tail);
  finish();
}
