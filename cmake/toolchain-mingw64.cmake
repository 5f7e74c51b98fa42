# 64-bit Windows, built with Debian's MinGW-w64 and run under Wine: the
# Windows branches of the core (the registry, the private temporary file,
# wide file names) run here with no Windows machine. See scripts/cross-test.sh.
#
# ctest and GoogleTest's test discovery start every test program through
# CMAKE_CROSSCOMPILING_EMULATOR: wine64, quiet, in the prefix
# VANTOREL_WINEPREFIX (by default one of the build folder's own), which
# scripts/cross-test.sh creates afresh and keeps running for the whole run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VANTOREL_CROSS_TRIPLE x86_64-w64-mingw32)

# The POSIX thread model gives the full C++ thread library; everything is
# linked statically, so the programs need no MinGW DLLs beside them.
set(CMAKE_C_COMPILER ${VANTOREL_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTOREL_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTOREL_CROSS_TRIPLE}-windres)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

set(CMAKE_FIND_ROOT_PATH /usr/${VANTOREL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(VANTOREL_WINE wine64 PATHS /usr/lib/wine REQUIRED)
if(NOT VANTOREL_WINEPREFIX)
    set(VANTOREL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all WINEPREFIX=${VANTOREL_WINEPREFIX} ${VANTOREL_WINE})
