# The optimisation of every target: the framework's recommendation (a debug build unoptimised),
# but for the sanitizers' builds, which are debug builds optimised a little, as the sanitizers'
# makers advise: unoptimised, the checked code runs several times slower than it needs to, and a
# test that computes much (a sweep over every byte of a dump) then takes minutes on a loaded
# machine. Assertions and debug checks stay on; the frames stay whole for the reports.
add_library(tonmira_config_flags INTERFACE)
if(TONMIRA_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(tonmira_config_flags INTERFACE
        $<$<CONFIG:Debug>:-g -O1 -fno-optimize-sibling-calls>
        $<$<CONFIG:Release>:-O3>)
else()
    target_link_libraries(tonmira_config_flags INTERFACE juce::juce_recommended_config_flags)
endif()

# The JUCE modules are compiled once, into one static library that every target links.
add_library(tonmira_juce STATIC)

target_link_libraries(tonmira_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
    PUBLIC
        tonmira_config_flags
        ZLIB::ZLIB PNG::PNG JPEG::JPEG)

target_compile_definitions(tonmira_juce
    PUBLIC
        JUCE_MODAL_LOOPS_PERMITTED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_STANDALONE_APPLICATION=1
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    INTERFACE
        $<TARGET_PROPERTY:tonmira_juce,COMPILE_DEFINITIONS>)

target_include_directories(tonmira_juce
    INTERFACE $<TARGET_PROPERTY:tonmira_juce,INCLUDE_DIRECTORIES>)

# JUCE's own sources are not ours to warn about.
set_target_properties(tonmira_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(tonmira_juce PRIVATE -w)

add_library(tonmira_warnings INTERFACE)
target_link_libraries(tonmira_warnings INTERFACE juce::juce_recommended_warning_flags)
# The DSP code's four-double vectors (ZELVec4.h) live only in inlined functions, so the note
# that passing them by value would differ between builds with and without AVX never applies.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(tonmira_warnings INTERFACE -Wno-psabi)
endif()
