# The build checks the layers' arrows (cmake/LayerRules.cmake) before it compiles anything, and
# again whenever a source changes: an include a layer may not use stops the build with its file
# and line.
file(GLOB_RECURSE vantro_layer_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.hpp
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.inl)
set(vantro_layer_stamp ${CMAKE_BINARY_DIR}/layers-checked.stamp)
add_custom_command(OUTPUT ${vantro_layer_stamp}
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}/src
        -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${vantro_layer_stamp}
    DEPENDS ${vantro_layer_sources} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
        ${PROJECT_SOURCE_DIR}/cmake/LayerRules.cmake
    COMMENT "Checking that every layer includes only the layers it may use"
    VERBATIM)
add_custom_target(vantro_layer_check ALL DEPENDS ${vantro_layer_stamp})
add_dependencies(vantro_core vantro_layer_check)
