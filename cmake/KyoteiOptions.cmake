# One interface target carries the language level, the warnings and the sanitizers;
# every target of the project links it.
add_library(kyotei_options INTERFACE)
target_compile_features(kyotei_options INTERFACE cxx_std_20)
set(CMAKE_CXX_EXTENSIONS OFF)
target_compile_options(kyotei_options INTERFACE -Wall -Wextra -Wpedantic -Werror
    -Wold-style-cast -Wnon-virtual-dtor)
# GCC 12 at -O2 reports "literal" + std::string as overlapping memcpy (-Wrestrict, GCC bug
# 105329), which stops every optimised build; the warning is false there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(kyotei_options INTERFACE -Wno-restrict)
endif()
target_compile_definitions(kyotei_options INTERFACE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING QT_USE_QSTRINGBUILDER QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

if(KYOTEI_FUZZ)
    # Every library gets the fuzzer's coverage instrumentation; the programs add the runtime.
    target_compile_options(kyotei_options INTERFACE -fsanitize=fuzzer-no-link)
    set(KYOTEI_SANITIZE ON)
endif()

if(KYOTEI_SANITIZE)
    target_compile_options(kyotei_options INTERFACE
        -fsanitize=address,undefined,float-divide-by-zero,float-cast-overflow
        -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
    target_link_options(kyotei_options INTERFACE
        -fsanitize=address,undefined,float-divide-by-zero,float-cast-overflow)
endif()

# Registers one GoogleTest program: kyotei_add_test(NAME SOURCES ... LIBS ...). A test that
# skips fails (tests/support/every_test_runs.cpp): every test runs on a fresh clone.
function(kyotei_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/every_test_runs.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kyotei_test_support GTest::gtest_main
        kyotei_options)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_TIMEOUT 60)
endfunction()

# A screen test: the same, with a QApplication made by the shared main. Qt and fontconfig
# keep caches alive until exit, so leak reports are off for these programs only.
function(kyotei_add_ui_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/every_test_runs.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} kyotei_ui_test_support Qt6::Test
        GTest::gtest kyotei_options)
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0"
        DISCOVERY_TIMEOUT 60)
endfunction()
