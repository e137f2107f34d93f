#pragma once
// What the compiler and the processor offer, asked in this one file. Every
// other file of the project tests the RT_ macros below and never the
// compiler's or the processor's own.
//
//   RT_NOINLINE            a function that is never inlined
//   RT_CODE_ADDRESSES      1 where code has addresses, 0 on WebAssembly,
//                          whose code has none a program can take
//   RT_RETURN_ADDRESS()    the return address of the current call; nullptr
//                          where code has no addresses
//   RT_CALL_LINE(), RT_CALL_COLUMN()
//                          as a default argument, the line and column of
//                          the call, where code has no addresses; 0 elsewhere
//   RT_HAVE_INT128         1 where the compiler has unsigned __int128
//   RT_HAVE_SSE2           1 where the target has SSE2 (every x86-64)
//   RT_HAVE_SSSE3_BUILD    1 where SSSE3 code can be built beside it and
//                          taken when the processor has it (GCC, Clang)
//   RT_TARGET_HAS_SSSE3    1 where every processor of the target has SSSE3
//   RT_HAVE_SIMD128        1 where the target is WebAssembly with its
//                          128-bit SIMD (built with -msimd128)
//   RT_ADDRESS_SANITIZER   1 where the build runs under AddressSanitizer
//
// Defining RT_NO_SIMD for the whole build leaves every SIMD form out, as for
// a target without them.

#if defined(_MSC_VER) && !defined(__clang__)
#define RT_NOINLINE __declspec(noinline)
#else
#define RT_NOINLINE [[gnu::noinline]]
#endif

#if defined(__wasm__)
// A call is known by its place in the source instead (CallSite).
#define RT_CODE_ADDRESSES 0
#define RT_RETURN_ADDRESS() nullptr
#define RT_CALL_LINE() __builtin_LINE()
#define RT_CALL_COLUMN() __builtin_COLUMN()
#else
#define RT_CODE_ADDRESSES 1
#if defined(_MSC_VER) && !defined(__clang__)
#include <intrin.h>
#define RT_RETURN_ADDRESS() _ReturnAddress()
#else
#define RT_RETURN_ADDRESS() __builtin_return_address(0)
#endif
#define RT_CALL_LINE() 0
#define RT_CALL_COLUMN() 0
#endif

#if defined(__SIZEOF_INT128__)
#define RT_HAVE_INT128 1
#else
#define RT_HAVE_INT128 0
#endif

// Every x86-64 target has SSE2 (MSVC says so only by its target).
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(RT_NO_SIMD)
#define RT_HAVE_SSE2 1
#else
#define RT_HAVE_SSE2 0
#endif
#if (defined(__x86_64__) || defined(_M_X64)) && !defined(RT_NO_SIMD) && !RT_HAVE_SSE2
#error "an x86-64 target without SSE2: its forms must be built and tested"
#endif

#if RT_HAVE_SSE2 && (defined(__GNUC__) || defined(__clang__))
#define RT_HAVE_SSSE3_BUILD 1
#else
#define RT_HAVE_SSSE3_BUILD 0
#endif

#if RT_HAVE_SSE2 && defined(__SSSE3__)
#define RT_TARGET_HAS_SSSE3 1
#else
#define RT_TARGET_HAS_SSSE3 0
#endif

#if defined(__wasm_simd128__) && !defined(RT_NO_SIMD)
#define RT_HAVE_SIMD128 1
#else
#define RT_HAVE_SIMD128 0
#endif

#if defined(__SANITIZE_ADDRESS__)
#define RT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RT_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(RT_ADDRESS_SANITIZER)
#define RT_ADDRESS_SANITIZER 0
#endif
