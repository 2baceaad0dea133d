#pragma once
// A function built twice, for AVX2 (or AVX) and for the baseline, the copy the
// processor can run chosen at load time: KT_AVX2_CLONES (KT_AVX_CLONES) before
// its definition. Only GCC on x86-64 makes the clones, and not in the sanitizer
// builds: the clones' resolver runs while the program is relocated, before the
// sanitizer's runtime is up, and its instrumented entry crashes there.
// KT_VECTOR_CLONES is 1 where they are made (code for AVX2 by hand may then be
// built beside them), 0 elsewhere.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && \
    !defined(__SANITIZE_ADDRESS__)
#define KT_VECTOR_CLONES 1
#define KT_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#define KT_AVX_CLONES __attribute__((target_clones("avx", "default")))
#else
#define KT_VECTOR_CLONES 0
#define KT_AVX2_CLONES
#define KT_AVX_CLONES
#endif
