# vantro_add_test_suite(<Folder> SOURCES ... LIBS ... [PROPERTIES name value ...] [SERIAL filter])
# One GoogleTest executable per folder, every test labelled with the folder's name in lower case.
# Tests matching the GoogleTest filter SERIAL run with no other test beside them (timing that a
# loaded machine would blur).
function(vantro_add_test_suite folder)
    cmake_parse_arguments(ARG "" "SERIAL" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    string(TOLOWER ${folder} label)
    set(target vantro_${label}_tests)
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE
        VANTRO_TEST_RESOURCES_DIR="${VANTRO_RESOURCES_DIR}"
        VANTRO_BINARY_DIR="${CMAKE_BINARY_DIR}")
    set(environment "QT_QPA_PLATFORM=offscreen;VANTRO_RESOURCES_DIR=${VANTRO_RESOURCES_DIR}")
    if(ARG_SERIAL)
        gtest_discover_tests(${target} TEST_FILTER "-${ARG_SERIAL}"
            PROPERTIES LABELS ${label} ${ARG_PROPERTIES} ENVIRONMENT "${environment}"
            DISCOVERY_TIMEOUT 60)
        gtest_discover_tests(${target} TEST_FILTER "${ARG_SERIAL}"
            PROPERTIES LABELS ${label} ${ARG_PROPERTIES} RUN_SERIAL TRUE
            ENVIRONMENT "${environment}" DISCOVERY_TIMEOUT 60)
    else()
        gtest_discover_tests(${target}
            PROPERTIES LABELS ${label} ${ARG_PROPERTIES} ENVIRONMENT "${environment}"
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()
include(GoogleTest)
