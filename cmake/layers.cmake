# SPDX-License-Identifier: GPL-2.0-or-later
# The layers of src/ and tools/, from the ground up: the one table that the
# build (which folders each build adds, in this order, and what each folder's
# library links) and scripts/check_layers.cmake (what each folder's files may
# include) read.
#
#   layer(NAME [LIBRARY lib] [BUILDS native page dos] [USES folder...] [SEES folder...]
#         [EMULATED file...])
#
# NAME     the folder as an include names it: "pc" is src/pc, "host/run" is
#          src/host/run, "tools/font" is tools/font.
# LIBRARY  the folder's library, the one that a folder using it links
#          (add_module_library makes it); none for a folder that makes only
#          programs or a module.
# BUILDS   the builds that add the folder: native (the default), page (the
#          web page, under emscripten), dos (VITREOUS.EXE).
# USES     the folders below whose libraries the folder's own links; its
#          files may include them and whatever they may include.
# SEES     folders below whose headers alone the folder's files include, or
#          of which its CMakeLists.txt links a part library by name: not what
#          those folders use in turn.
# EMULATED files of a folder the dos build adds that run on the emulated PC
#          alone: the dos build and the page leave them out.
# A folder uses and sees only folders listed before it. The files of a folder
# that the dos build adds (but its EMULATED ones) run on every machine: they
# include only the machine's contract of pc (pc/contract/*.h), are built
# with PC_CONTRACT_ONLY, which makes the rest of pc an error
# (pc/emulated_side.h), and the layer check holds them to it.
set(layer_folders "")

function(layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LIBRARY" "BUILDS;USES;SEES;EMULATED")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "layer ${name}: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  foreach(below IN LISTS arg_USES arg_SEES)
    if(NOT below IN_LIST layer_folders)
      message(FATAL_ERROR "layer ${name}: '${below}' is not a layer listed before it")
    endif()
  endforeach()
  foreach(below IN LISTS arg_USES)
    if(NOT layer_library_${below})
      message(FATAL_ERROR "layer ${name}: '${below}' has no library to link (SEES it instead)")
    endif()
  endforeach()
  if(NOT arg_BUILDS)
    set(arg_BUILDS native)
  endif()
  # What a folder's files may include: what it sees, what it uses and all
  # that those may include.
  set(reach ${arg_USES} ${arg_SEES})
  foreach(below IN LISTS arg_USES)
    list(APPEND reach ${layer_reach_${below}})
  endforeach()
  list(REMOVE_DUPLICATES reach)
  set(layer_folders ${layer_folders} ${name} PARENT_SCOPE)
  set(layer_library_${name} "${arg_LIBRARY}" PARENT_SCOPE)
  set(layer_builds_${name} "${arg_BUILDS}" PARENT_SCOPE)
  set(layer_uses_${name} "${arg_USES}" PARENT_SCOPE)
  set(layer_reach_${name} "${reach}" PARENT_SCOPE)
  set(layer_emulated_${name} "${arg_EMULATED}" PARENT_SCOPE)
endfunction()

# The chip, the format, the character set and the emulated PC use nothing.
layer(opl2 LIBRARY opl2 BUILDS native page)                     # the OPL2 chip
layer(hsc LIBRARY hsc BUILDS native page dos)                   # the HSC-Tracker format and replay
layer(cp437 LIBRARY cp437 BUILDS native page)                   # the VGA's character set
layer(pc LIBRARY pc BUILDS native page)                         # the emulated PC
# The program.
layer(lzss LIBRARY lzss BUILDS native page dos USES pc)         # its decoder,
layer(video LIBRARY video BUILDS native page dos USES pc)       #   VGA graphics,
layer(lens LIBRARY lens BUILDS native page dos USES video pc)   #   the lens,
layer(music LIBRARY music BUILDS native page dos USES hsc pc    #   music kit,
      EMULATED music_song.cpp)  # a player's song, on the emulated clock
layer(intro LIBRARY intro_core BUILDS native page dos           #   and running order
      USES lzss video lens music pc)
# The real PC under DOS, in place of pc, and VITREOUS.EXE on top of the
# program (src/dos/CMakeLists.txt links them).
layer(dos BUILDS dos SEES pc intro lens)
# The host, from its files up to the run, the one folder of the host that
# knows the program; the page builds these too.
layer(host/output LIBRARY host_output BUILDS native page)       # the host's files,
layer(host/picture LIBRARY host_picture BUILDS native page      #   text-mode pictures, PNG,
      USES host/output cp437 pc)
layer(host/sound LIBRARY host_sound BUILDS native page          #   sound to a device's rate,
      USES opl2 pc)
layer(host/capture LIBRARY host_capture BUILDS native page      #   music captures,
      USES host/sound host/output music opl2 pc)
layer(host/record LIBRARY host_record BUILDS native page        #   the frame recorder,
      USES host/picture host/output pc)
layer(host/live/clock LIBRARY host_live_clock BUILDS native page  # the live clock,
      USES pc)
layer(host/live/keys LIBRARY host_live_keys BUILDS native page  #   a live screen's keys
      USES host/live/clock pc SEES host/sound)
layer(host/live/screen LIBRARY host_live_screen BUILDS native page  #   and its picture,
      USES host/picture host/output pc)
layer(host/run LIBRARY host_run BUILDS native page              #   and the run
      USES host/live/screen host/live/keys host/live/clock host/record host/capture host/sound host/picture intro
           music opl2 cp437 pc)
# On top of the run: the video file writer, the FFmpeg encoder (a module
# loaded on demand that offers the writer's encoder_module.h, linked to
# nothing of ours), the SDL window and sound, the programs `vitreous` and
# `hscplay`, the page.
layer(host/video LIBRARY host_video USES host/run)
layer(host/ffmpeg SEES host/video)
layer(host/sdl LIBRARY host_sdl USES host/video host/run host/live/keys)
layer(host/program USES host/sdl host/video host/run)
# hscplay plays through the music kit and the host's sound, captures and
# files, the live clock and the SDL audio device alone (its part library):
# it knows no intro.
layer(host/hscplay LIBRARY hscplay_parts
      USES host/live/clock host/capture host/sound host/output music hsc opl2 pc SEES host/sdl)
layer(host/web BUILDS page USES host/run host/live/keys)
# The tools that make the resources.
layer(tools/font USES cp437 SEES host/picture pc)
layer(tools/lzss LIBRARY lzss_encoder SEES lzss pc)
layer(tools/song LIBRARY song_score USES hsc SEES opl2 pc)
layer(tools/resources LIBRARY resource_art USES tools/lzss
      SEES tools/song intro lzss video lens music hsc opl2 cp437 pc)
layer(tools/icon USES tools/resources)

# The folder (src/NAME or tools/...) of a layer.
function(layer_source_dir name out)
  if(name MATCHES "^tools/")
    set(${out} ${name} PARENT_SCOPE)
  else()
    set(${out} src/${name} PARENT_SCOPE)
  endif()
endfunction()

# The layer of the folder being configured.
function(current_layer out)
  file(RELATIVE_PATH dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "^src/" "" name ${dir})
  if(NOT name IN_LIST layer_folders)
    message(FATAL_ERROR "${dir} has no place in cmake/layers.cmake")
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# Adds the folders of the layers that `build` builds, in the table's order.
function(add_layer_folders build)
  foreach(name IN LISTS layer_folders)
    if(build IN_LIST layer_builds_${name})
      layer_source_dir(${name} dir)
      add_subdirectory(${PROJECT_SOURCE_DIR}/${dir})
    endif()
  endforeach()
endfunction()

# Links `target` (with `scope`: PUBLIC, PRIVATE or INTERFACE) to the
# libraries of the folders that the current folder uses.
function(target_link_layers target scope)
  current_layer(name)
  set(libraries "")
  foreach(below IN LISTS layer_uses_${name})
    list(APPEND libraries ${layer_library_${below}})
  endforeach()
  target_link_libraries(${target} ${scope} ${libraries})
endfunction()
