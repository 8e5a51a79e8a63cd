# The floors: scripts/check-layers fails the build when a product file
# includes a folder above its own or beside it. Every product library depends
# on the check (wq_product_library), so no product code compiles, whatever the
# target built, while an include points the wrong way. The script lists the
# files and folders it read in a depfile: the check reruns when one of them
# changes or a file comes or goes, and a build that changed none skips it.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(WQ_LAYER_STAMP ${CMAKE_BINARY_DIR}/layer-check.stamp)
add_custom_command(OUTPUT ${WQ_LAYER_STAMP}
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/check-layers
        --depfile ${CMAKE_BINARY_DIR}/layer-check.d --stamp ${WQ_LAYER_STAMP} ${CMAKE_SOURCE_DIR}
    DEPENDS ${CMAKE_SOURCE_DIR}/scripts/check-layers
    DEPFILE ${CMAKE_BINARY_DIR}/layer-check.d
    COMMENT "Checking that every include points down the floors"
    VERBATIM)
add_custom_target(wq_layer_check ALL DEPENDS ${WQ_LAYER_STAMP})
