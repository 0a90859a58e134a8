# Checks that includes between the source folders point one way, down the layers:
#     cmake -DSOURCE_DIR=<repository> -P tools/CheckIncludes.cmake
# Layers, from the bottom: stats, design, engine, sheet, files, results, graph, prefs, app.
# A plain C++ file (the core) may include headers of its own folder and of the folders below
# it, never a window's header and never Qt. Windows (files named Qt... or ...Form) sit on top
# with app/: they may include any core header and the Qt helpers (Qt...) of any folder, but a
# window (...Form) of another folder only from app/, which puts the windows together. Every
# include that breaks a rule is listed, and the check fails.
cmake_minimum_required(VERSION 3.25)

set(LAYERS stats design engine sheet files results graph prefs app)
if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

function(is_window path out)
    get_filename_component(name "${path}" NAME_WE)
    if(name MATCHES "^Qt" OR name MATCHES "Form$")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder "${source}")
    list(FIND LAYERS "${folder}" layer)
    if(layer EQUAL -1)
        string(APPEND faults "  ${source}: folder '${folder}' has no place in the layers\n")
        continue()
    endif()
    is_window("${source}" window)
    file(STRINGS "${SOURCE_DIR}/src/${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*|Qt[A-Za-z]*/[^>]*)>")
            if(NOT window)
                string(APPEND faults "  ${source}: Qt header <${CMAKE_MATCH_1}> in the core\n")
            endif()
            continue()
        endif()
        if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"/]+)/([^\"]+)\"")
            continue()
        endif()
        set(target_folder "${CMAKE_MATCH_1}")
        set(target "${CMAKE_MATCH_1}/${CMAKE_MATCH_2}")
        list(FIND LAYERS "${target_folder}" target_layer)
        if(target_layer EQUAL -1)
            string(APPEND faults "  ${source}: includes \"${target}\" from outside the layers\n")
            continue()
        endif()
        is_window("${target}" target_window)
        if(window)
            # Windows reach other folders' windows only through app/.
            get_filename_component(target_name "${target}" NAME_WE)
            if(target_name MATCHES "Form$" AND NOT target_folder STREQUAL folder
               AND NOT folder STREQUAL "app")
                string(APPEND faults "  ${source}: window includes another folder's window \"${target}\"\n")
            endif()
        elseif(target_window)
            string(APPEND faults "  ${source}: core file includes the window header \"${target}\"\n")
        elseif(target_layer GREATER layer)
            string(APPEND faults "  ${source}: includes \"${target}\" from a higher layer\n")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes that run against the layers (${LAYERS}):\n${faults}")
endif()
message(STATUS "Includes follow the layers: ${LAYERS}")
