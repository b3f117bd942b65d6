# Sanitizer configurations of the same build (scripts/sanitize builds and runs them):
#   -DDORVO_SANITIZE=address,undefined   AddressSanitizer with UndefinedBehaviorSanitizer
#   -DDORVO_SANITIZE=thread              ThreadSanitizer
# Every report stops the program (-fno-sanitize-recover=all), so a test or fuzz run with a report
# fails.
#
# -DDORVO_BUILD_FUZZERS=ON (clang, with address,undefined) also compiles every target with
# libFuzzer's coverage instrumentation (-fsanitize=fuzzer-no-link) and builds the fuzz targets of
# tests/fuzz, which alone link libFuzzer itself.
option(DORVO_BUILD_FUZZERS "Build the libFuzzer targets (clang with DORVO_SANITIZE=address,undefined)" OFF)

if(DORVO_SANITIZE)
    add_compile_options(-fsanitize=${DORVO_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${DORVO_SANITIZE})
    # Third-party code left out of some checks. The older spelling of the option is the one ccache
    # recognises: it then hashes the list's content, so an edited list rebuilds what it affects.
    # Ninja runs every compile in the build folder, so the list is named relative to it: the
    # option reads the same in every checkout, and checkouts share their cache.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        set(dorvo_ignorelist "${CMAKE_CURRENT_LIST_DIR}/DorvoSanitizers-ignorelist.txt")
        if(CMAKE_GENERATOR MATCHES "Ninja")
            file(RELATIVE_PATH dorvo_ignorelist "${CMAKE_BINARY_DIR}" "${dorvo_ignorelist}")
        endif()
        add_compile_options("-fsanitize-blacklist=${dorvo_ignorelist}")
    endif()
endif()

# The tests replace operator new to count allocations, but ThreadSanitizer's runtime is linked
# whole, with a set of its own (its shared runtime cannot start before the C++ library's
# initialisers). The runtime's set, linked first, wins; the allocation counts are meaningless in
# this build, and scripts/sanitize leaves those tests out of it.
if(DORVO_SANITIZE STREQUAL "thread")
    add_link_options("LINKER:--allow-multiple-definition")
endif()

if(DORVO_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT DORVO_SANITIZE MATCHES "address")
        message(FATAL_ERROR "DORVO_BUILD_FUZZERS needs clang and DORVO_SANITIZE=address,undefined")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The framework links plug-in modules with --no-undefined, but an instrumented module takes the
# sanitizer runtime from the instrumented host that loads it (our host check, the LV2 helper):
# once every target exists, let the modules leave those symbols open.
if(DORVO_SANITIZE)
    function(dorvo_let_modules_take_the_runtime_from_their_host)
        get_property(targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "MODULE_LIBRARY")
                target_link_options(${target} PRIVATE -Wl,-z,undefs)
            endif()
        endforeach()
    endfunction()
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL dorvo_let_modules_take_the_runtime_from_their_host)
endif()
