/*
 * Wraps two Extended operations so that a faulty result ends the run, reported at the call site
 * each captures first.
 */
#include "common/checked_real.hpp"

#include "common/fail.hpp"

namespace rt {

double to_double(Extended x, Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  return checked(round_to_double(x), here);
}

Extended divide(Extended a, Extended b, Caller caller) {
  const CallSite here = RT_CALL_SITE(caller);
  // Tested beforehand because the operator itself does not stop: it returns an infinity or a NaN.
  if (b.is_zero()) fail(Fault::division_by_zero, here);
  return a / b;
}

}  // namespace rt
