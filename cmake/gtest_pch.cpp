// The translation unit that compiles GoogleTest's headers into the precompiled header every
// test program reuses (qh_add_test in CMakeLists.txt); it holds nothing of its own.
