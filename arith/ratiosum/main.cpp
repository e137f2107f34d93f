// ratiosum: asks for S and T and prints
//   ratio(1.2, S) + ratio(T, S) - ratio(2*S - 1, S*T)
// with six decimals, the arithmetic in extended precision.

#include "common/checked_real.hpp"
#include "common/console.hpp"

using rt::divide;
using rt::Extended;
using rt::Fixed;
using rt::finish;
using rt::read_real;
using rt::to_double;
using rt::write;

double S;
double T;
double R;

// (x*x + y*y) / (x*x + 2*x*y + 3*y*y + 4), rounded to a double.
double ratio(double x, double y) {
  const Extended X = x;
  const Extended Y = y;
  const Extended numerator = X * X + Y * Y;
  const Extended denominator = ((X * X + (2 * X) * Y) + (Y * Y) * 3) + 4;
  return to_double(divide(numerator, denominator));
}

int main() {
  write("Vvedite S: ");
  S = read_real();

  write("Vvedite T: ");
  T = read_real();

  // The first two terms are summed in extended precision.
  const Extended sum = Extended(ratio(1.2, S)) + ratio(T, S);
  const double x = to_double(2 * Extended(S) - 1);
  const double y = to_double(Extended(S) * T);
  R = to_double(sum - ratio(x, y));

  write("Resultat raven ", Fixed{R, 2, 6});
  finish();
}
