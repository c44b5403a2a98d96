// The libFuzzer entry of one target, chosen at compile time with -DTELMOR_FUZZ_TARGET=<name>.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/targets.h"

#ifndef TELMOR_FUZZ_TARGET
#error "TELMOR_FUZZ_TARGET names the target function"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return TELMOR_FUZZ_TARGET(data, size);
}
