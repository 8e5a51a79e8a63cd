# Helpers shared by every folder's CMakeLists.

# Product code keeps every narrow string in GBK, the system's ANSI code page:
# UTF-8 literals in the sources become GBK bytes. GB18030 gives the same bytes
# for every GBK character and also encodes the few library literals that GBK
# lacks (the standard <chrono> header holds a micro sign), so it is the
# compiler's execution set.
function(wq_gbk target)
    target_compile_options(${target} PRIVATE -finput-charset=UTF-8 -fexec-charset=GB18030)
endfunction()

# A deliverable exports only its extern "C" entry points and keeps its own copy
# of the shared helpers.
function(wq_hidden target)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# A product library: GBK literals, include root at the top of the tree. With
# the whole tree on its include path the compiler takes any include, so the
# library waits for the layer check (cmake/WQLayerCheck.cmake). What it calls
# must come from the libraries it links: a shared one is linked with no
# symbol left undefined, a static one gets a link check that does the same
# for all of it (cmake/WQLinkCheck.cmake).
function(wq_product_library target kind)
    add_library(${target} ${kind} ${ARGN})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    wq_gbk(${target})
    add_dependencies(${target} wq_layer_check)
    if(kind STREQUAL "STATIC")
        wq_link_check(${target})
    elseif(kind STREQUAL "SHARED" AND NOT WQ_SANITIZED)
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
endfunction()

# A GoogleTest program registered with CTest; runs in China Standard Time.
function(wq_test target)
    add_executable(${target} ${ARGN})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
    wq_gbk(${target})
    target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    # The tests' own code is optimised less than the product code under test,
    # which keeps the build's level: at -O1 it compiles in three quarters of
    # the time -O2 takes (the test framework's templates are most of it), and
    # in a sanitized build at -O0 in less than half the time -O1 takes there,
    # every access still checked.
    if(WQ_SANITIZED)
        target_compile_options(${target} PRIVATE -O0)
    elseif(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
        target_compile_options(${target} PRIVATE -O1)
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
        INSTALL_RPATH "$ORIGIN/../bin")
    # Every test process runs in China Standard Time, with offscreen windows:
    # the environment goes in front of the program (discovery included).
    set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
        "env;TZ=Asia/Shanghai;QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1")
    # A program whose tests wait minutes for the program's own timers sets
    # WQ_TEST_TIMEOUT before calling; the others keep ctest's default.
    if(WQ_TEST_TIMEOUT)
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${WQ_TEST_TIMEOUT})
    else()
        gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

# Chosen tests of a test program run once more on a private X server with a
# window manager (scripts/xvfb-wm), where native windows, stacking and
# transient-for are real; registered when Xvfb and openbox are installed
# (scripts/setup installs them). ctest -L realwm runs only these.
function(wq_realwm_test name target filter)
    find_program(WQ_XVFB Xvfb)
    find_program(WQ_OPENBOX openbox)
    if(NOT WQ_XVFB OR NOT WQ_OPENBOX)
        message(STATUS "${name}: Xvfb or openbox missing, not registered")
        return()
    endif()
    add_test(NAME ${name}
        COMMAND ${CMAKE_SOURCE_DIR}/scripts/xvfb-wm $<TARGET_FILE:${target}> --gtest_filter=${filter})
    set_tests_properties(${name} PROPERTIES LABELS realwm
        ENVIRONMENT "TZ=Asia/Shanghai;QTWEBENGINE_DISABLE_SANDBOX=1")
endfunction()

# One realwm entry per scenario of a source file (name.<Test>, filter
# Suite.Test), read from its TEST_F lines: each entry starts its own X server
# and program, so that a group of scenarios that outgrows the entry's time
# limit on a busy machine never stands in one entry. A scenario added to the
# file gets its entry at the next configure.
function(wq_realwm_each name target source)
    get_filename_component(path ${source} ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} lines REGEX "^TEST_F\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+\\)")
    if(NOT lines)
        message(FATAL_ERROR "${name}: no scenario in ${source}")
    endif()
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^TEST_F\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\).*" "\\1;\\2" parts "${line}")
        list(GET parts 0 suite)
        list(GET parts 1 test)
        wq_realwm_test(${name}.${test} ${target} "${suite}.${test}")
    endforeach()
endfunction()
