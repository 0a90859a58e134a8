# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that includes between the source folders point one way, down the layers:
#     cmake -DSOURCE_DIR=<repository> -P tools/CheckIncludes.cmake
# Layers, from the bottom: stats, design, engine, sheet, files, results, graph, prefs, app, gui.
# A file may include headers of its own folder and of the folders below it. Qt's headers belong
# to gui/ alone: every other folder is the Qt-free core. Every include that breaks a rule is
# listed, and the check fails.
cmake_minimum_required(VERSION 3.25)

set(LAYERS stats design engine sheet files results graph prefs app gui)
set(QT_FOLDER gui)
if(NOT SOURCE_DIR)
    get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
    string(REGEX MATCH "^[^/]+" folder "${source}")
    list(FIND LAYERS "${folder}" layer)
    if(layer EQUAL -1)
        string(APPEND faults "  ${source}: folder '${folder}' has no place in the layers\n")
        continue()
    endif()
    file(STRINGS "${SOURCE_DIR}/src/${source}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
        if(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]*|Qt[A-Za-z]*/[^>]*)>")
            if(NOT folder STREQUAL QT_FOLDER)
                string(APPEND faults "  ${source}: Qt header <${CMAKE_MATCH_1}> outside ${QT_FOLDER}/\n")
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
        elseif(target_layer GREATER layer)
            string(APPEND faults "  ${source}: includes \"${target}\" from a higher layer\n")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Includes that run against the layers (${LAYERS}):\n${faults}")
endif()
message(STATUS "Includes follow the layers: ${LAYERS}")
