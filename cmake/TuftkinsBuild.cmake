# Build helpers shared by the libraries and the test executables. They keep a
# clean build fast on a small machine: precompiled headers for the heavy
# common headers, and unity batches for test executables.

# Precompiles the given headers for the target. Project headers are named by
# path, system headers in angle brackets.
function(tuftkins_precompile target)
    if(TUFTKINS_PRECOMPILED_HEADERS)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# Compiles a test executable's sources in batches of a few files each. Test
# files keep their helpers in anonymous namespaces, so names must not clash
# within a batch: give helpers names of their own file when they would.
# Test code itself is not optimised: the suites run in seconds, while
# optimising their assertion-heavy code doubles its compile time.
function(tuftkins_unity_tests target)
    if(TUFTKINS_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
    endif()
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()
