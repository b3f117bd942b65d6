# Warning flags for our own code, in one place: JUCE's recommended set plus a few more.
add_library(dorvo_warnings INTERFACE)
target_link_libraries(dorvo_warnings INTERFACE juce::juce_recommended_warning_flags)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(dorvo_warnings INTERFACE -Wall -Wextra)
endif()
