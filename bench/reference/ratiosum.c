/* ratiosum with plain stdio: the same prompts, formula and six decimals. */
#include <stdio.h>

/* The denominator equals (x + y)^2 + 2y^2 + 4, so for finite operands it is at least 4. ratio(1,
   1) is 2 / 10 = 0.2. */
static double ratio(double x, double y) {
  long double X = x, Y = y;
  return (double)((X * X + Y * Y) / (((X * X + (2 * X) * Y) + (Y * Y) * 3) + 4));
}

/* Drops what scanf left of the line, so text after S, or a malformed S, is not taken as T. c is an
   int to keep EOF apart from every byte. */
static void skip_line(void) {
  int c;
  while ((c = getchar()) != '\n' && c != EOF) {}
}

int main(void) {
  double s = 0, t = 0;
  fputs("Vvedite S: ", stdout);
  fflush(stdout);
  if (scanf("%lf", &s) != 1) s = 0;
  skip_line();
  fputs("Vvedite T: ", stdout);
  fflush(stdout);
  if (scanf("%lf", &t) != 1) t = 0;
  skip_line();
  long double sum = (long double)ratio(1.2, s) + ratio(t, s);
  double x = (double)(2 * (long double)s - 1);
  double y = (double)((long double)s * t);
  double r = (double)(sum - ratio(x, y));
  printf("Resultat raven %.6f", r);
  fflush(stdout);
  return 0;
}
