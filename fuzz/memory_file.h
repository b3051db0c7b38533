#pragma once
// The fuzz input as an open, read-only FILE*, so each harness feeds the game's own reader exactly as the
// game does with a file on disk.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};
using OpenFile = std::unique_ptr<FILE, FileCloser>;

// Null when the C library cannot open the bytes (it refuses an empty buffer); a harness then has nothing to do.
inline OpenFile OpenBytes(const uint8_t* data, size_t size) {
    if (size == 0) return nullptr;
    return OpenFile(fmemopen(const_cast<uint8_t*>(data), size, "r"));
}

// Stops the run with a crash libFuzzer records, for a promise a reader broke without touching bad memory.
#define FUZZ_CHECK(condition)      \
    do {                           \
        if (!(condition)) __builtin_trap(); \
    } while (0)
