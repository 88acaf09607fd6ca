# SPDX-License-Identifier: GPL-2.0-or-later
# cmake -D ROOT=<source dir> -D WORK=<scratch dir> -P check_layers_test.cmake
# Runs the layer check on scratch trees: the table of layers as it is (or
# with one line changed) and one source file; each case passes or fails
# with the message it names.
cmake_minimum_required(VERSION 3.25)

# file | its one line | the message the check fails with ("" : it passes)
set(cases
    "src/pc/machine.h|#include \"intro/intro.h\"|\"intro/intro.h\" points up or across (pc -> intro)"
    "src/lens/lens.h|#include \"video/vga.h\"|"
    # What a folder uses, it may include with what that uses in turn.
    "src/host/capture/capture.h|#include \"hsc/module.h\"|"
    # What a folder only sees, it may include, but nothing under it.
    "src/host/hscplay/player.h|#include \"host/sdl/audio_out.h\"|"
    "src/host/hscplay/player.h|#include \"host/run/options.h\"|points up or across (host/hscplay -> host/run)"
    # The encoder module offers the video writer's interface; the writer
    # knows nothing of the module, nor the run of the writer.
    "src/host/ffmpeg/encoder.cpp|#include \"host/video/encoder_module.h\"|"
    "src/host/video/video_encoder.cpp|#include \"host/ffmpeg/picture_pool.h\"|points up or across (host/video -> host/ffmpeg)"
    "src/host/run/options.h|#include \"host/video/video_request.h\"|points up or across (host/run -> host/video)"
    "src/intro/intro.cpp|  #  include \"host/run/run_end.h\"|points up or across (intro -> host/run)"
    "src/host/live/screen/painter.cpp|#include <SDL.h>|<SDL.h> belongs to src/host/sdl only"
    # A room of a folder is a layer of its own, and so is the room beside it.
    "src/host/live/keys/key_map.cpp|#include \"host/live/clock/live_clock.h\"|"
    "src/host/live/screen/presenter.h|#include \"host/live/keys/key_map.h\"|points up or across (host/live/screen -> host/live/keys)"
    "src/host/run/live_run.cpp|#include <SDL2/SDL_syswm.h>|belongs to src/host/sdl only"
    "src/host/sdl/window.cpp|#include <SDL_syswm.h>|"
    "src/host/run/page.cpp|#include <emscripten/html5.h>|belongs to src/host/web only"
    "src/newfolder/thing.h|#include \"pc/vga.h\"|folder 'newfolder' has no place in the layers"
    "tools/lzss/lzss_encoder.cpp|#include \"intro/intro.h\"|points up or across (tools/lzss -> intro)")
# A line of the table changed | what the build and the check then fail with
set(table_cases
    "layer(lzss LIBRARY lzss BUILDS native page dos USES pc)|layer(lzss LIBRARY lzss BUILDS native page dos USES pc intro)|layer lzss: 'intro' is not a layer listed before it"
    "layer(host/program USES host/sdl host/video host/run)|layer(host/program USES host/ffmpeg host/sdl host/video host/run)|'host/ffmpeg' has no library to link")

set(failures "")
# Runs the check on ${WORK} and compares with `expected`.
function(expect_check what expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -D ROOT=${WORK} -P ${ROOT}/scripts/check_layers.cmake
                  RESULT_VARIABLE status ERROR_VARIABLE message OUTPUT_QUIET)
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      set(failures "${failures}\n${what}: failed, but should pass:\n${message}" PARENT_SCOPE)
    endif()
  elseif(status EQUAL 0)
    set(failures "${failures}\n${what}: passed, but should fail with: ${expected}" PARENT_SCOPE)
  else()
    string(FIND "${message}" "${expected}" at)
    if(at EQUAL -1)
      set(failures "${failures}\n${what}: failed without '${expected}':\n${message}" PARENT_SCOPE)
    endif()
  endif()
endfunction()

file(READ ${ROOT}/cmake/layers.cmake table)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 path)
  list(GET fields 1 line)
  list(LENGTH fields count)
  set(expected "")
  if(count GREATER 2)
    list(GET fields 2 expected)
  endif()
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/cmake/layers.cmake "${table}")
  file(WRITE ${WORK}/${path} "${line}\n")
  expect_check("${path}: ${line}" "${expected}")
endforeach()
foreach(case IN LISTS table_cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 before)
  list(GET fields 1 after)
  list(GET fields 2 expected)
  string(FIND "${table}" "${before}" at)
  if(at EQUAL -1)
    list(APPEND failures "\nthe table has no line '${before}'")
    continue()
  endif()
  string(REPLACE "${before}" "${after}" changed "${table}")
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/cmake/layers.cmake "${changed}")
  expect_check("the table with '${after}'" "${expected}")
endforeach()
file(REMOVE_RECURSE ${WORK})

if(failures)
  message(FATAL_ERROR "The layer check went wrong:${failures}")
endif()
