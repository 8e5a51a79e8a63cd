# Precompiled headers for a build from scratch (CI): most of a source file's
# compile time goes into the standard library's and the test framework's
# headers, which every target then reads once. Off by default: the developers'
# builds reuse their compiler cache, which does not cache a precompiled header.
option(WQ_PRECOMPILED_HEADERS "Precompile the standard and test framework headers in every target" OFF)

function(wq_collect_targets dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        wq_collect_targets(${sub} sub_targets)
        list(APPEND targets ${sub_targets})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(wq_precompile_all)
    if(NOT WQ_PRECOMPILED_HEADERS)
        return()
    endif()
    wq_collect_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
        list(LENGTH sources count)
        # A header compiled for a few translation units costs more than it
        # saves: with the batched build a target compiles about one unit per
        # eight files (cmake/WQUnity.cmake).
        get_target_property(unity ${target} UNITY_BUILD)
        if(unity)
            math(EXPR count "(${count} + 7) / 8")
        endif()
        if(count LESS 4)
            continue()
        endif()
        set(headers ${CMAKE_SOURCE_DIR}/cmake/PrecompiledStd.h)
        get_target_property(libs ${target} LINK_LIBRARIES)
        if(libs AND "GTest::gtest" IN_LIST libs)
            list(APPEND headers <gtest/gtest.h> <gmock/gmock.h>)
        endif()
        target_precompile_headers(${target} PRIVATE ${headers})
    endforeach()
endfunction()
