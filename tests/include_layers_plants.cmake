# The include check catches what it is for: each case plants a file with one include (or a few such files) in an
# otherwise empty tree and runs include_layers.cmake on it; every planted fault must fail the check and name the
# first file, and the legal plants must pass.
# cmake -DCHECK=<include_layers.cmake> -DSCRATCH=<folder to plant in> -P include_layers_plants.cmake

cmake_minimum_required(VERSION 3.20)

# path|include line[|path|include line ...]|fault or ok
set(CASES
  "units/probe.cpp|#include \"kit/mixer.h\"|fault"
  "units/probe.cpp|#include \"os/sdl_window.h\"|fault"
  "menus/sub/probe.cpp|#include \"gameplay/game_act_scene.h\"|fault"
  "menus/sub/probe.cpp|#include <SDL.h>|fault"
  "os/sub/probe.cpp|#include \"kit/kit.h\"|fault"
  "kit/sub/probe.cpp|#include \"units/unit.h\"|fault"
  "units/sub/probe.cpp|#include \"scene_services/scenes.h\"|fault"
  "scene_services/sub/probe.h|#include \"gameplay/game_scene.h\"|fault"
  "gameplay/sub/probe.cpp|#include \"menus/title_scene.h\"|fault"
  "gameplay/sub/probe.cpp|#include \"os/os_local.h\"|fault"
  "app/sub/probe.cpp|#include \"replay_run/replay_playback.h\"|fault"
  "scene_services/probe.cpp|#include \"replay/replay.h\"|fault"
  "replay/sub/probe.cpp|#include \"menus/title_scene.h\"|fault"
  "menus/probe.cpp|#include \"replay_screens/replay_list_scene.h\"|fault"
  "replay_screens/probe.cpp|#include \"app/app.h\"|fault"
  "replay_run/probe.cpp|#include \"video/video_export.h\"|fault"
  "replay/sub/probe.cpp|#include \"entry/probe.h\"|fault"
  "entry/sub/probe.cpp|#include \"../../kit/sound_stream.h\"|fault"
  "entry/sub/probe.cpp|#include \"probe.h\"|fault"
  "app/sub/probe.cpp|#include <libavcodec/avcodec.h>|fault"
  "kit/probe.cpp|#include <libswscale/swscale.h>|fault"
  "units/sub/probe.cpp|#include \"kit/kit.h\"|ok"
  "video/probe.cpp|#include <libavformat/avformat.h>|ok"
  "replay/probe.cpp|#include <libavformat/avformat.h>|fault"
  "replay_run/probe.cpp|#include <libavcodec/avcodec.h>|fault"
  "kit/sub/probe.cpp|#include \"os/sdl_window.h\"|ok"
  "replay_run/sub/probe.cpp|#include \"app/app.h\"|ok"
  "replay_screens/sub/probe.cpp|#include \"menus/menu_rows.h\"|ok"
  "app/probe.cpp|#include \"replay/replay.h\"|ok"
  "replay/probe.cpp|#include \"server/store.h\"|fault"
  "server/sub/probe.cpp|#include <SDL.h>|fault"
  "server/probe.cpp|#include \"replay/replay.h\"|ok"
  "server/probe.cpp|#include \"menus/rank_scene.h\"|fault"
  "server/probe.cpp|#include \"app/options.h\"|fault"
  "scene_services/probe.cpp|#include <curl/curl.h>|fault"
  "os/probe.cpp|#include <curl/curl.h>|ok"
  "menus/a.h|#include \"menus/b.h\"|menus/b.cpp|#include \"menus/a.h\"|fault"
  "os/a.cpp|#include \"os/b.h\"|os/b.h|#include \"os/c.h\"|os/c.h|#include \"os/a.h\"|fault"
  "menus/a.h|#include \"menus/b.h\"|menus/a.cpp|#include \"menus/a.h\"|menus/b.cpp|#include \"menus/b.h\"|ok"
)

set(failures "")
set(index 0)
foreach(case IN LISTS CASES)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 path)
  list(GET fields 1 include)
  list(POP_BACK fields expected)
  math(EXPR index "${index} + 1")
  set(tree "${SCRATCH}/case${index}")
  file(REMOVE_RECURSE "${tree}")
  while(fields)
    list(POP_FRONT fields planted planted_include)
    file(APPEND "${tree}/${planted}" "${planted_include}\n")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${CHECK}
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expected STREQUAL "fault")
    if(result EQUAL 0)
      list(APPEND failures "${path} with ${include} passed the check")
    elseif(NOT output MATCHES "${path}")
      list(APPEND failures "${path} with ${include} failed the check without being named: ${output}")
    endif()
  elseif(NOT result EQUAL 0)
    list(APPEND failures "${path} with ${include} failed the check: ${output}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()

if(failures)
  list(JOIN failures "\n" report)
  message(FATAL_ERROR "the include check does not hold:\n${report}")
endif()
