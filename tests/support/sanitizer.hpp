#pragma once
// Whether the build runs under AddressSanitizer. Its shadow memory takes
// terabytes of address space, so a program built with it cannot even start
// under a limit of its address space: such tests skip there, and so they do
// under an emulator.

#include "common/config.hpp"

namespace testsupport {

inline constexpr bool kAddressSanitizer = RT_ADDRESS_SANITIZER != 0;

// Under an emulator (CONSOLE_TESTS_EMULATED) a limit of the address space
// falls on the emulator as well, which then cannot run the program at all.
#if defined(CONSOLE_TESTS_EMULATED)
inline constexpr bool kEmulated = true;
#else
inline constexpr bool kEmulated = false;
#endif

// Whether a test can limit a program's address space and see the program,
// not its surroundings, run out of memory; and why not.
inline constexpr bool kAddressSpaceLimitHolds = !kAddressSanitizer && !kEmulated;
inline constexpr const char* kNoAddressSpaceLimit =
    kAddressSanitizer ? "AddressSanitizer's shadow memory does not fit under an address-space limit"
                      : "under an emulator a limit of the address space falls on the emulator too";

}  // namespace testsupport
