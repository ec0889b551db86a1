# Include paths that keep the layers apart. No target gets the source tree on its include path:
# each library's headers are linked into two trees under the build directory, one with all of
# them for the library's own sources and one with its public headers for the libraries and
# programs that link it. So "runtime/WindowHost.h" is found inside runtime/ and nowhere above.

function(quorvane_link_headers tree layer)
    file(REMOVE_RECURSE ${tree}) # a header taken off the list must go from the tree as well
    file(MAKE_DIRECTORY ${tree}/${layer})
    foreach(header ${ARGN})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${tree}/${layer}/${header}
            SYMBOLIC COPY_ON_ERROR)
    endforeach()
endfunction()

# quorvane_layer_headers(<target> [PUBLIC <header>...])
# Call after the target's source list is complete. Without PUBLIC every header is public.
# Also defines <target>_internals, for the tests and benchmarks that look inside the library.
function(quorvane_layer_headers target)
    cmake_parse_arguments(H "" "" "PUBLIC" ${ARGN})
    get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.h$")
    if(NOT DEFINED H_PUBLIC)
        set(H_PUBLIC ${sources})
    endif()
    foreach(header ${H_PUBLIC})
        if(NOT header IN_LIST sources)
            message(FATAL_ERROR "${target}: public header ${header} is not in its source list")
        endif()
    endforeach()
    set(own ${PROJECT_BINARY_DIR}/headers/own/${layer})
    set(public ${PROJECT_BINARY_DIR}/headers/public/${layer})
    quorvane_link_headers(${own} ${layer} ${sources})
    quorvane_link_headers(${public} ${layer} ${H_PUBLIC})
    target_include_directories(${target} PRIVATE ${own} INTERFACE ${public})

    add_library(${target}_internals INTERFACE)
    target_include_directories(${target}_internals INTERFACE ${own})
    target_link_libraries(${target}_internals INTERFACE ${target})
endfunction()
