// Where a statement's report says it was called: on a target whose code has
// addresses, the return address (the end-to-end report-address test reads
// it against the program's symbols); on WebAssembly, the place of the call
// in the source, which a default argument takes at the call.

#include "common/call_site.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using rt::Caller;

TEST(Caller, PacksTheLineAboveTheColumn) {
  EXPECT_EQ(Caller::here(0x123, 0x45).position(), 0x00123045u);
  EXPECT_EQ(Caller::here(1, 1).position(), 0x00001001u);
  // Each at most its largest value: a long line or a far column still
  // gives a place, though no longer its own.
  EXPECT_EQ(Caller::here(0x100000, 7).position(), 0xFFFFF007u);
  EXPECT_EQ(Caller::here(9, 0x1000).position(), 0x00009FFFu);
}

// What a statement's entry point receives when the call leaves its Caller
// out.
std::uint32_t place(Caller caller = Caller::here()) { return caller.position(); }

TEST(Caller, IsTheCallsLineAndColumnWhereCodeHasNoAddresses) {
  const std::uint32_t first = place();
  const std::uint32_t second = place();
  if (RT_CODE_ADDRESSES) {
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 0u);
  } else {
    EXPECT_EQ(first, (std::uint32_t{__LINE__} - 6) << 12 | 31);
    EXPECT_EQ(second, (std::uint32_t{__LINE__} - 6) << 12 | 32);
  }
}

TEST(CallSite, ShowsTheAddressOrElseThePlace) {
  EXPECT_EQ(rt::CallSite(nullptr, Caller::here(5, 6)).offset(), 0x00005006u);
  // A function of the library's own is shown by its address, which on
  // WebAssembly is its number in the table of functions: below any place.
  const rt::CallSite function(reinterpret_cast<const void*>(&place));
  if (!RT_CODE_ADDRESSES) {
    EXPECT_LT(function.offset(), 0x1000u);
  }
  EXPECT_EQ(function.offset(), rt::CallSite(reinterpret_cast<const void*>(&place)).offset());
}

}  // namespace
