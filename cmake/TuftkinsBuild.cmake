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

# A batch includes its sources, so GCC takes a class defined in one of them
# for a header's class and warns when it uses a file-local type; every source
# is still compiled once, so nothing can differ between translation units.
function(tuftkins_unity target batch)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# Compiles a library's sources in batches: each batch parses the shared
# headers once. Sources keep file-local helpers in anonymous namespaces, so
# their names must differ within a library.
function(tuftkins_unity_library target)
    if(TUFTKINS_UNITY_LIBRARIES)
        tuftkins_unity(${target} 8)
    endif()
endfunction()

# The application's glue code (windows, menus, commands, files) is not
# optimised in the test build either: its tests run in seconds, and
# optimising it with the sanitizers' checks costs more to compile than they
# save. The model, the Stage and the art stay optimised for the long soak.
function(tuftkins_unoptimised_in_tests target)
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# Compiles a test executable's sources in batches of several files each. Test
# files keep their helpers in anonymous namespaces, so names must not clash
# within a batch: give helpers names of their own file when they would.
# Most of a test file's compile time goes to the inline functions and
# templates it uses (assertions, the World's containers, JSON), which every
# batch emits again with the sanitizers' checks; a batch of 8 emits them half
# as often as a batch of 4 and still leaves a dozen batches for the cores.
# An executable whose files have not yet been checked for clashes in the
# larger batches passes a smaller BATCH.
# Test code itself is not optimised: the suites run in seconds, while
# optimising their assertion-heavy code doubles its compile time.
#   tuftkins_unity_tests(target [BATCH n])
function(tuftkins_unity_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "BATCH" "")
    if(NOT ARG_BATCH)
        set(ARG_BATCH 8)
    endif()
    if(TUFTKINS_UNITY_TESTS)
        tuftkins_unity(${target} ${ARG_BATCH})
    endif()
    target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
endfunction()

# Registers a GoogleTest executable with CTest as a few shards, one process
# each, instead of one process per case: starting a large sanitizer build
# costs more than most cases take. Each shard prints only its failures.
#   tuftkins_sharded_tests(target [SHARDS n] [ALONE pattern...]
#                          [ENVIRONMENT var=value...] [PROPERTIES ...])
# SHARDS defaults to the machine's cores (at least 2). Each ALONE pattern (a
# GoogleTest filter such as "OverlayX11.*") runs as a process of its own, for
# cases that need a fresh process (a different Qt platform, say), and is left
# out of the shards. ENVIRONMENT and PROPERTIES apply to every test registered.
# Each process runs with a session bus of its own (TUFTKINS_TEST_SESSION_BUS).
function(tuftkins_sharded_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "SHARDS" "ALONE;ENVIRONMENT;PROPERTIES")
    if(NOT ARG_SHARDS)
        cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
        set(ARG_SHARDS ${cores})
        if(ARG_SHARDS LESS 2)
            set(ARG_SHARDS 2)
        endif()
    endif()
    set(filter "*")
    if(ARG_ALONE)
        list(JOIN ARG_ALONE ":" alone)
        set(filter "-${alone}")
    endif()
    set(registered)
    math(EXPR last "${ARG_SHARDS} - 1")
    foreach(index RANGE ${last})
        set(name ${target}.shard${index}of${ARG_SHARDS})
        add_test(NAME ${name} COMMAND ${TUFTKINS_TEST_SESSION_BUS} $<TARGET_FILE:${target}> --gtest_brief=1
            --gtest_filter=${filter})
        set_property(TEST ${name} PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${ARG_SHARDS} GTEST_SHARD_INDEX=${index})
        list(APPEND registered ${name})
    endforeach()
    foreach(pattern IN LISTS ARG_ALONE)
        string(REGEX REPLACE "[^A-Za-z0-9_]" "" suffix "${pattern}")
        set(name ${target}.${suffix})
        add_test(NAME ${name} COMMAND ${TUFTKINS_TEST_SESSION_BUS} $<TARGET_FILE:${target}> --gtest_brief=1
            --gtest_filter=${pattern})
        list(APPEND registered ${name})
    endforeach()
    if(ARG_ENVIRONMENT)
        set_property(TEST ${registered} APPEND PROPERTY ENVIRONMENT ${ARG_ENVIRONMENT})
    endif()
    if(ARG_PROPERTIES)
        set_tests_properties(${registered} PROPERTIES ${ARG_PROPERTIES})
    endif()
endfunction()
