# The floors at link time. The product's floors above the platform are static
# libraries, and a program that links one takes from it only what it calls,
# with every library above it on the same link line: a call from a floor to
# one above it links into the program, even without an include (a function
# declared by hand). So each static product library gets a link check, a
# shared object made of the whole library (every object file of it, called
# or not) and only the libraries it declares it links, with no symbol left
# undefined: a call into a floor the library does not link fails the build
# there, naming the symbol and the function that calls it. Every program and
# shared library that links a static product library waits for its check
# (wq_link_check_all), so building WQClient or a floor's test program fails
# on such a call. A check relinks only when its library changed; with lld the
# checks (twelve libraries) take about 9 s of processor time in a build from
# scratch, well under one percent of it.
#
# The sanitized builds, which make test programs only, leave the checks out.
#
# One entry point is the program's to supply: the market-data centre's
# GetTickvault, declared with the interfaces (include/ITickvault.h) and
# defined by libTickvault.so in the program and by a fake centre in the
# tests. The floors from common/ up call it without linking the centre, so the
# checks take it as supplied.
set(WQ_LINK_CHECK_SOURCE ${CMAKE_BINARY_DIR}/link-check.cpp)
file(CONFIGURE OUTPUT ${WQ_LINK_CHECK_SOURCE} CONTENT [[
// A link check: the whole library linked in, and the one entry point the
// program supplies.
class ITickvault;
extern "C" ITickvault* GetTickvault()
{
    return nullptr;
}
]])

# The check of a static product library (called by wq_product_library).
function(wq_link_check library)
    if(WQ_SANITIZED)
        return()
    endif()
    set(check ${library}_link_check)
    add_library(${check} SHARED ${WQ_LINK_CHECK_SOURCE})
    target_link_libraries(${check} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
    target_link_options(${check} PRIVATE -Wl,--no-undefined)
    set_target_properties(${check} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link-check
        UNITY_BUILD OFF)
    set_target_properties(${library} PROPERTIES WQ_LINK_CHECK ${check})
endfunction()

# The static product libraries a target links, directly or through others.
function(wq_linked_checks target out)
    set(seen ${${out}})
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
        get_target_property(libs ${target} ${property})
        if(NOT libs)
            continue()
        endif()
        foreach(lib ${libs})
            # A static library's private dependencies are listed for linking only.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            if(NOT TARGET ${lib})
                continue()
            endif()
            get_target_property(aliased ${lib} ALIASED_TARGET)
            if(aliased)
                set(lib ${aliased})
            endif()
            if(lib IN_LIST seen)
                continue()
            endif()
            list(APPEND seen ${lib})
            wq_linked_checks(${lib} seen)
        endforeach()
    endforeach()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Every program and shared library waits for the checks of the static
# product libraries it links (called once, after every folder is read).
function(wq_link_check_all)
    if(WQ_SANITIZED)
        return()
    endif()
    wq_collect_targets(${CMAKE_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" OR target MATCHES "_link_check$")
            continue()
        endif()
        set(linked "")
        wq_linked_checks(${target} linked)
        foreach(lib ${linked})
            get_target_property(check ${lib} WQ_LINK_CHECK)
            if(check)
                add_dependencies(${target} ${check})
            endif()
        endforeach()
    endforeach()
endfunction()
