#pragma once
// Whether the build runs under AddressSanitizer. Its shadow memory takes
// terabytes of address space, so a program built with it cannot even start
// under a limit of its address space: such tests skip there.

namespace testsupport {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

inline constexpr const char* kNoAddressSpaceLimit =
    "AddressSanitizer's shadow memory does not fit under an address-space limit";

}  // namespace testsupport
