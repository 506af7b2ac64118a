# korvane_layer(TARGET [ROOT dir] FOLDERS f... [SOURCES s...] [LINKS l...] [PRIVATE_LINKS l...]
#               [EXCLUDE_SOURCES s...])
#
# One static library per layer. The layer's headers are reachable by other targets only
# through a view folder (build/layers/TARGET/<folder>/<header> links) that holds just the
# layer's own folders, without their subfolders. A target sees the views of the layers it
# links and nothing else, so an include that points up a layer fails to compile.
#
# Folders, sources and excluded sources are relative to ROOT, a folder of the project: src
# (the client's layers) unless given (server for the server's).
function(korvane_layer target)
    cmake_parse_arguments(L "" "ROOT" "FOLDERS;SOURCES;LINKS;PRIVATE_LINKS;EXCLUDE_SOURCES" ${ARGN})
    if(NOT L_ROOT)
        set(L_ROOT src)
    endif()
    set(root ${PROJECT_SOURCE_DIR}/${L_ROOT})
    set(view ${CMAKE_BINARY_DIR}/layers/${target})
    file(REMOVE_RECURSE ${view})
    list(TRANSFORM L_SOURCES PREPEND ${root}/ OUTPUT_VARIABLE sources)
    foreach(folder IN LISTS L_FOLDERS)
        set(dir ${root}/${folder})
        file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
        file(GLOB folder_sources CONFIGURE_DEPENDS ${dir}/*.cpp)
        list(APPEND sources ${folder_sources})
        file(MAKE_DIRECTORY ${view}/${folder})
        foreach(header IN LISTS headers)
            get_filename_component(name ${header} NAME)
            file(CREATE_LINK ${header} ${view}/${folder}/${name} SYMBOLIC)
        endforeach()
    endforeach()
    foreach(excluded IN LISTS L_EXCLUDE_SOURCES)
        list(REMOVE_ITEM sources ${root}/${excluded})
    endforeach()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${view})
    target_link_libraries(${target} PUBLIC project_common ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})
endfunction()
