# A program of the WASI system is a WebAssembly module.
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
set(WASI 1)
