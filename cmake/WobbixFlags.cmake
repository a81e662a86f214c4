# Compiler flags shared by every target.
#
# The simulation must compute bit-identical results on every peer: no fused multiply-add, no excess
# precision, wrapping Int32 arithmetic. In the simulation folders a silent float/double conversion is
# an error, so a Single stays a float unless the code widens it on purpose.
include(CheckCXXCompilerFlag)

set(WOBBIX_DETERMINISM_FLAGS -ffp-contract=off -fwrapv)
check_cxx_compiler_flag(-fexcess-precision=standard WOBBIX_HAS_EXCESS_PRECISION)
if(WOBBIX_HAS_EXCESS_PRECISION)
    list(APPEND WOBBIX_DETERMINISM_FLAGS -fexcess-precision=standard)
endif()

set(WOBBIX_WARNING_FLAGS -Wall -Wextra)
set(WOBBIX_SIMULATION_FLAGS -Wdouble-promotion -Wfloat-conversion -Werror=double-promotion -Werror=float-conversion)

# The fuzz targets need libFuzzer, which only Clang has. They run under the sanitizers, and every library
# they link is built with the coverage instrumentation that guides the fuzzer.
set(WOBBIX_BUILD_FUZZERS OFF)
if(WOBBIX_FUZZ)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(WOBBIX_BUILD_FUZZERS ON)
        set(WOBBIX_SANITIZE ON)
    else()
        message(WARNING "WOBBIX_FUZZ needs Clang; the fuzz targets are not built")
    endif()
endif()

set(WOBBIX_SANITIZER_FLAGS)
if(WOBBIX_SANITIZE)
    set(WOBBIX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    if(WOBBIX_BUILD_FUZZERS)
        list(APPEND WOBBIX_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
    endif()
endif()

function(wobbix_target_flags target)
    cmake_parse_arguments(ARG "SIMULATION" "" "" ${ARGN})
    target_compile_options(${target} PRIVATE ${WOBBIX_DETERMINISM_FLAGS} ${WOBBIX_WARNING_FLAGS} ${WOBBIX_SANITIZER_FLAGS})
    if(ARG_SIMULATION)
        target_compile_options(${target} PRIVATE ${WOBBIX_SIMULATION_FLAGS})
    endif()
    if(WOBBIX_SANITIZE)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# One library per folder, made of every source file in it (the program entries live in program/).
function(wobbix_library name)
    cmake_parse_arguments(ARG "SIMULATION" "" "LINKS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_LINKS})
        if(ARG_SIMULATION)
            wobbix_target_flags(${name} SIMULATION)
        else()
            wobbix_target_flags(${name})
        endif()
    else()
        # A folder whose subsystem is not built yet: its place in the dependency order stands.
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_LINKS})
    endif()
endfunction()
