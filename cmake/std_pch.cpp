// The translation unit that builds the standard library's precompiled header
// (cmake/Q7.cmake, q7_std_pch); it has no code of its own.
