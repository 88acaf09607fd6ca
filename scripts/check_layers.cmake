# SPDX-License-Identifier: GPL-2.0-or-later
cmake_minimum_required(VERSION 3.25)
# Fails when a file of src/ or tools/ includes a folder that is not below its
# own, or when SDL or emscripten is included outside its screen layer.
#   cmake -D ROOT=<source dir> -P scripts/check_layers.cmake
# Every quoted include of src/ names its folder first ("pc/vga.h",
# "host/record/recorder.h"); a tool's may also name a file of its own folder
# alone, or a tool it builds on ("lzss/lzss_encoder.h" of tools/lzss). What
# each folder may include comes from the table of layers; of pc, a folder
# that the dos build adds includes only the machine's contract
# (pc/contract/*.h) but in its EMULATED files:
include(${ROOT}/cmake/layers.cmake)
foreach(folder IN LISTS layer_folders)
  set(uses_${folder} "${layer_reach_${folder}}")
endforeach()
# System headers that only one folder may include: those whose names begin so
# (<SDL.h>, <SDL_syswm.h>, <SDL2/SDL.h>).
set(only_in_host/sdl "SDL")
set(only_in_host/web "emscripten")

# The folder of a path under src/: the longest layer that leads it
# ("host/live/keys/key_map.h" is of host/live/keys), else its first one or
# two names, which the check then finds in no layer.
function(folder_of path out)
  set(found "")
  foreach(folder IN LISTS layer_folders)
    string(LENGTH "${folder}" length)
    string(LENGTH "${found}" found_length)
    string(FIND "${path}" "${folder}/" at)
    if(at EQUAL 0 AND length GREATER found_length)
      set(found ${folder})
    endif()
  endforeach()
  if(found STREQUAL "")
    if(path MATCHES "^(host/[a-z0-9_]+)/" OR path MATCHES "^([a-z0-9_]+)/")
      set(found ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The folder that a quoted include of a file in `here` names, or "" when
# it names none; a tool's include is looked for beside it, then among the
# tools, then in src/.
function(target_folder here dir target out)
  if(here MATCHES "^tools/")
    if(EXISTS ${ROOT}/${dir}/${target})
      set(${out} ${here} PARENT_SCOPE)
      return()
    endif()
    foreach(used IN LISTS uses_${here})
      if(used MATCHES "^tools/" AND NOT target MATCHES "/" AND EXISTS ${ROOT}/${used}/${target})
        set(${out} ${used} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    if(target MATCHES "^([a-z0-9_]+)/" AND EXISTS ${ROOT}/tools/${target})
      set(${out} "tools/${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endif()
  folder_of(${target} there)
  set(${out} "${there}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE src_files RELATIVE ${ROOT} ${ROOT}/src/*.h ${ROOT}/src/*.cpp)
file(GLOB_RECURSE tool_files RELATIVE ${ROOT} ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp)
set(faults "")
foreach(file IN LISTS src_files tool_files)
  if(file MATCHES "^tools/([a-z0-9_]+)/")
    set(here "tools/${CMAKE_MATCH_1}")
  else()
    string(REGEX REPLACE "^src/" "" inside ${file})
    folder_of(${inside} here)
  endif()
  get_filename_component(dir ${file} DIRECTORY)
  if(NOT DEFINED uses_${here})
    list(APPEND faults "${file}: folder '${here}' has no place in the layers")
    continue()
  endif()
  file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(target ${CMAKE_MATCH_1})
      target_folder(${here} ${dir} ${target} there)
      if(there STREQUAL "")
        list(APPEND faults "${file}: \"${target}\" names no folder")
      elseif(NOT there STREQUAL here AND NOT there IN_LIST uses_${here})
        list(APPEND faults "${file}: \"${target}\" points up or across (${here} -> ${there})")
      elseif(there STREQUAL "pc" AND dos IN_LIST layer_builds_${here} AND NOT target MATCHES "^pc/contract/")
        get_filename_component(name ${file} NAME)
        if(NOT name IN_LIST layer_emulated_${here})
          list(APPEND faults "${file}: \"${target}\" is the emulated PC's own side, not the machine's contract (pc/contract/)")
        endif()
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(system ${CMAKE_MATCH_1})
      foreach(owner host/sdl host/web)
        if(system MATCHES "^${only_in_${owner}}" AND NOT here STREQUAL owner)
          list(APPEND faults "${file}: <${system}> belongs to src/${owner} only")
        endif()
      endforeach()
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "Includes that break the layers:\n  ${text}")
endif()
