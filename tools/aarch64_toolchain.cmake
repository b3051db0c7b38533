# Cross builds the game for arm64 with Debian's aarch64-linux-gnu compilers into a sysroot of Debian's arm64
# packages, unpacked beside the build (tools/check_play_builds.sh makes it; the host's own packages are never
# touched). cmake -DCMAKE_TOOLCHAIN_FILE=tools/aarch64_toolchain.cmake -DFLOEWARD_SYSROOT=<folder> ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
if(NOT FLOEWARD_SYSROOT)
  message(FATAL_ERROR "FLOEWARD_SYSROOT: the folder of the unpacked arm64 packages")
endif()
# CMake's own compiler checks see the folder too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FLOEWARD_SYSROOT)
set(CMAKE_SYSROOT ${FLOEWARD_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${FLOEWARD_SYSROOT})
# Programs (msgfmt) are the host's; libraries, headers and CMake packages the sysroot's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${FLOEWARD_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${FLOEWARD_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${FLOEWARD_SYSROOT}/usr/share/pkgconfig")
# The libraries' own dependencies (libSDL2's libX11, ...) are found in the sysroot when linking.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${FLOEWARD_SYSROOT}/usr/lib/aarch64-linux-gnu \
-Wl,-rpath-link,${FLOEWARD_SYSROOT}/lib/aarch64-linux-gnu")
