# Play computes the same bits on every build only if it takes its transcendental functions from the platform's
# own maths (kit/play_math.h), never from the C library's: fails with one line per call of <cmath>'s sin, cos,
# tan, their inverses, exp, log, pow or hypot (and their float kin) in units/ or gameplay/. The four operations,
# sqrt and fabs are exact and stay <cmath>'s.
# cmake -DSOURCE_DIR=<checkout> -P play_maths.cmake
cmake_minimum_required(VERSION 3.20)

set(PLAY_FOLDERS units gameplay)
set(FUNCTIONS "sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|exp|exp2|expm1|log|log2|log10|log1p|pow|hypot|cbrt")
# A call, qualified or not: the name not part of a longer one (PlaySin), then its parenthesis.
set(CALL_PATTERN "(^|[^A-Za-z0-9_])(std::)?(${FUNCTIONS})[fl]?[ \t]*\\(")

set(faults "")
foreach(folder ${PLAY_FOLDERS})
  file(GLOB_RECURSE sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source ${sources})
    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
    file(STRINGS "${source}" lines REGEX "${CALL_PATTERN}")
    foreach(line ${lines})
      string(REGEX REPLACE "//.*" "" code "${line}")
      if(code MATCHES "${CALL_PATTERN}")
        string(STRIP "${line}" line)
        list(APPEND faults "${shown}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" report)
  message(FATAL_ERROR "play calls the C library's maths (use kit/play_math.h):\n${report}")
endif()
