# Checks every #include of the game's folders, subfolders included, against the floors, bottom to top:
#   os/, kit/              the platform; the only code that includes SDL and the media libraries (and, with the
#                          server, libsodium)
#   units/
#   scene_services/
#   replay/                the replay format, its files, recording and playback
#   gameplay/, menus/,     side by side, never including each other; replay_screens/ draws its rows and hints
#   replay_screens/        with the menus' helpers, and nothing includes it
#   app/
#   replay_run/
#   video/                 the only code that includes FFmpeg (a replay's video)
#   entry/
#   server/                floeward-server, beside entry/: it may use replay/ and below, and nothing includes it
# A floor includes its own folder and the floors below it. Of the platform, the floors above see only kit/kit.h,
# kit/play_math.h and os/'s public headers: kit's other headers are kit's own, os/sdl_window.h is shared by os/
# and kit/ alone, os/os_local.h is os/'s own. A quoted include names its folder and never climbs out of it with "..".
# No files include each other in a circle, a header and its source counted as one.
# cmake -DSOURCE_DIR=<checkout> -P include_layers.cmake; fails with one line per include out of place.

cmake_minimum_required(VERSION 3.20)

set(FLOORS os kit units scene_services replay gameplay menus replay_screens app replay_run video entry server)
set(ALLOWED_os os)
set(ALLOWED_kit kit os)
set(ALLOWED_units units kit os)
set(ALLOWED_scene_services scene_services units kit os)
set(ALLOWED_replay replay scene_services units kit os)
set(ALLOWED_gameplay gameplay replay scene_services units kit os)
set(ALLOWED_menus menus replay scene_services units kit os)
set(ALLOWED_replay_screens replay_screens menus replay scene_services units kit os)
set(ALLOWED_app app gameplay menus replay_screens replay scene_services units kit os)
set(ALLOWED_replay_run replay_run ${ALLOWED_app})
set(ALLOWED_video video ${ALLOWED_replay_run})
set(ALLOWED_entry entry ${ALLOWED_video})
set(ALLOWED_server server replay scene_services units kit os)
set(PLATFORM_FOLDERS os kit)
# The libraries only the platform may name.
set(PLATFORM_LIBRARY_PATTERN "^(SDL|png\\.h|vorbis/|ogg/|mpg123|ft2build|freetype|fontconfig/|pixman|sleef|iconv\\.h|libintl\\.h|curl/)")

# FFmpeg, which makes a replay's videos: video/ alone includes it.
set(VIDEO_LIBRARY_PATTERN "^(libavcodec|libavformat|libavutil|libswscale|libswresample)/")
set(VIDEO_FOLDERS video)
# libsodium: the game's floors reach it through os/keyed_hash.h; the server, beside them, uses it as it is.
set(KEY_LIBRARY_PATTERN "^sodium")
set(KEY_FOLDERS os server)

# Why `folder` may not include the platform's `header`, or "" when it may.
function(platform_header_fault folder header result)
  set(fault "")
  if(header MATCHES "^kit/" AND NOT header MATCHES "^kit/(kit|play_math)\\.h$" AND NOT folder STREQUAL "kit")
    set(fault "kit's own header")
  elseif(header STREQUAL "os/sdl_window.h" AND NOT folder IN_LIST PLATFORM_FOLDERS)
    set(fault "the platform's own header")
  elseif(header STREQUAL "os/os_local.h" AND NOT folder STREQUAL "os")
    set(fault "os's own header")
  endif()
  set(${result} "${fault}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(folder ${FLOORS})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source ${sources})
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    string(REGEX REPLACE "\\.(h|cpp)$" "" unit "${shown}")
    list(APPEND units "${unit}")
    list(APPEND files_${unit} "${shown}")
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${includes})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header "${CMAKE_MATCH_1}")
        if(header MATCHES "(^|/)\\.\\.(/|$)")
          list(APPEND faults "${shown}: \"${header}\" climbs out of its folder")
          continue()
        endif()
        if(NOT header MATCHES "^([a-z_]+)/")
          list(APPEND faults "${shown}: \"${header}\" names no folder")
          continue()
        endif()
        set(target "${CMAKE_MATCH_1}")
        string(REGEX REPLACE "\\.h$" "" included_unit "${header}")
        if(NOT included_unit STREQUAL unit)
          list(APPEND includes_${unit} "${included_unit}")
        endif()
        if(NOT target IN_LIST ALLOWED_${folder})
          list(APPEND faults "${shown}: ${folder}/ may not include \"${header}\"")
          continue()
        endif()
        platform_header_fault(${folder} "${header}" fault)
        if(fault)
          list(APPEND faults "${shown}: \"${header}\" is ${fault}")
        endif()
      elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
        set(header "${CMAKE_MATCH_1}")
        if(header MATCHES "${PLATFORM_LIBRARY_PATTERN}" AND NOT folder IN_LIST PLATFORM_FOLDERS)
          list(APPEND faults "${shown}: only os/ and kit/ may include <${header}>")
        elseif(header MATCHES "${VIDEO_LIBRARY_PATTERN}" AND NOT folder IN_LIST VIDEO_FOLDERS)
          list(APPEND faults "${shown}: only video/ may include <${header}>")
        elseif(header MATCHES "${KEY_LIBRARY_PATTERN}" AND NOT folder IN_LIST KEY_FOLDERS)
          list(APPEND faults "${shown}: only os/ and server/ may include <${header}>")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

# No circle of includes between files, a header and its source counted as one: a unit that includes none of the
# units left, or that none of them includes, is on no circle; stripped of those until none is left to strip,
# what stays sits on a circle.
set(remaining ${units})
list(REMOVE_DUPLICATES remaining)
list(LENGTH remaining count)
set(previous_count -1)
while(NOT count EQUAL previous_count)
  set(previous_count ${count})
  set(included "")
  set(including "")
  foreach(unit ${remaining})
    foreach(target ${includes_${unit}})
      if(target IN_LIST remaining)
        list(APPEND included "${target}")
        list(APPEND including "${unit}")
      endif()
    endforeach()
  endforeach()
  set(kept "")
  foreach(unit ${remaining})
    if(unit IN_LIST included AND unit IN_LIST including)
      list(APPEND kept "${unit}")
    endif()
  endforeach()
  set(remaining ${kept})
  list(LENGTH remaining count)
endwhile()
if(remaining)
  set(circled "")
  foreach(unit ${remaining})
    list(APPEND circled ${files_${unit}})
  endforeach()
  list(SORT circled)
  list(JOIN circled ", " circled)
  list(APPEND faults "include circle among ${circled}")
endif()

if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "includes out of their layer:\n${report}")
endif()
