# vantro_add_test_suite(<Folder> SOURCES ... LIBS ... [PROPERTIES name value ...])
# One GoogleTest executable per folder, every test labelled with the folder's name in lower case.
function(vantro_add_test_suite folder)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    string(TOLOWER ${folder} label)
    set(target vantro_${label}_tests)
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE
        VANTRO_TEST_RESOURCES_DIR="${VANTRO_RESOURCES_DIR}"
        VANTRO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${target}
        PROPERTIES LABELS ${label} ${ARG_PROPERTIES}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VANTRO_RESOURCES_DIR=${VANTRO_RESOURCES_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()
include(GoogleTest)
