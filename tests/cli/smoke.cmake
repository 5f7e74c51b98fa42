# vantorel-cli built without Qt, as the cross builds make it, run on its
# target (through Wine for Windows, qemu-user for the others) on the real
# saves. It checks that the Qt-free program says and does what the Linux
# build does:
#   1. every run of golden/ whose command line is plain words (no file, no
#      quoting, not render) gives the same exit status and the same streams;
#      only the line ends may differ, as Windows' C library writes a text
#      stream's line ends as CR LF;
#   2. decompress writes a compressed save's whole image;
#   3. history prints the player's table, from a plain and a compressed save;
#   4. saves finds a game: on Windows through its registry key, elsewhere in
#      a Steam library of HOME; and lists the save in it with turn and year;
#   5. render says that this build has no window to draw with.
#
# cmake -DCLI=vantorel-cli "-DRUN=the emulator's command, if any"
#       -DGOLDEN=tests/cli/golden -DSAVES=tests/data/saves -DWORK=a folder
#       [-DWINDOWS=ON] -P smoke.cmake
cmake_minimum_required(VERSION 3.22)

set(failures 0)
macro(fail message)
    message(SEND_ERROR "${message}")
    math(EXPR failures "${failures} + 1")
endmacro()

# Runs vantorel-cli with the arguments; out, err and code hold what came back,
# without carriage returns.
macro(cli)
    execute_process(COMMAND ${RUN} ${CLI} ${ARGN}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code
                    WORKING_DIRECTORY ${WORK})
    string(REPLACE "\r" "" out "${out}")
    string(REPLACE "\r" "" err "${err}")
endmacro()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
# Outside Windows, a home of the test's own, as the golden runs had.
set(ENV{HOME} ${WORK}/home)
set(ENV{LC_ALL} C.UTF-8)
unset(ENV{WINEPREFIX})
# The emulator's command comes with its list separators as "|".
string(REPLACE "|" ";" RUN "${RUN}")

# 1. The golden runs.
file(GLOB goldens ${GOLDEN}/*.txt)
set(compared 0)
foreach(golden ${goldens})
    file(READ ${golden} text)
    string(REGEX MATCH "^\\$ vantorel-cli([^\n]*)\nexit ([0-9]+)\n--- stdout, [0-9]+ bytes\n" head "${text}")
    set(line "${CMAKE_MATCH_1}")
    set(expectedCode "${CMAKE_MATCH_2}")
    string(FIND "${line}" "\\" backslash)
    if(line MATCHES "[{'\"]" OR NOT backslash EQUAL -1 OR line MATCHES "^ render")
        continue()
    endif()
    string(LENGTH "${head}" at)
    string(SUBSTRING "${text}" ${at} -1 streams)
    string(FIND "${streams}" "--- stderr, " split REVERSE)
    string(SUBSTRING "${streams}" 0 ${split} expectedOut)
    string(SUBSTRING "${streams}" ${split} -1 rest)
    string(REGEX REPLACE "^--- stderr, [0-9]+ bytes\n" "" expectedErr "${rest}")
    separate_arguments(arguments UNIX_COMMAND "${line}")
    cli(${arguments})
    if(NOT code STREQUAL expectedCode OR NOT out STREQUAL expectedOut OR NOT err STREQUAL expectedErr)
        get_filename_component(name ${golden} NAME)
        fail("${name}: vantorel-cli${line} gave exit ${code}\n--- stdout\n${out}--- stderr\n${err}")
    endif()
    math(EXPR compared "${compared} + 1")
endforeach()
if(compared LESS 40)
    fail("only ${compared} golden runs were compared")
endif()

# 2. decompress: the image of COTM162, as support.cpp knows it.
cli(decompress ${SAVES}/COTM162_C3C122_01.SAV ${WORK}/plain.SAV)
file(SHA256 ${WORK}/plain.SAV sha)
if(NOT code EQUAL 0 OR NOT err STREQUAL "" OR NOT sha STREQUAL "5b9a262c3904ef61d4d132ccae2bdb43e69ff046465db8b6f20bfbf92b9fb8cf")
    fail("decompress gave exit ${code}, image ${sha}, stderr: ${err}")
endif()

# 3. history: a line that needs the shortest form of a mean, and the last.
cli(history ${SAVES}/unc-test.sav)
string(REGEX MATCHALL "\n" lines "${out}")
list(LENGTH lines count)
if(NOT code EQUAL 0 OR NOT count EQUAL 541 OR NOT out MATCHES "^entry,score,mean\n1,0,0\n"
   OR NOT out MATCHES "\n258,366,168.15503875968992\n" OR NOT out MATCHES "\n540,0,80.34074074074074\n$")
    fail("history of unc-test.sav gave exit ${code}, ${count} lines, stderr: ${err}")
endif()
cli(history ${SAVES}/COTM162_C3C122_01.SAV)
if(NOT code EQUAL 0 OR NOT err STREQUAL "" OR NOT out MATCHES "\n540,0,500.787037037037\n$")
    fail("history of COTM162_C3C122_01.SAV gave exit ${code}, stderr: ${err}")
endif()

# 4. saves: a Conquests install with one save.
if(WINDOWS)
    set(game ${WORK}/Civ3)
    string(REPLACE "/" "\\" windowsGame "Z:${game}\\Conquests")
    set(key "HKLM\\SOFTWARE\\Infogrames\\Conquests")
    execute_process(COMMAND ${RUN} reg add ${key} /v install_path /t REG_SZ /d ${windowsGame} /f
                    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE added)
    if(NOT added EQUAL 0)
        fail("reg add ${key} failed: ${added}")
    endif()
else()
    set(game "${WORK}/home/.local/share/Steam/steamapps/common/Sid Meier's Civilization III Complete")
endif()
file(MAKE_DIRECTORY "${game}/Conquests/Saves")
file(COPY_FILE ${SAVES}/unc-test.sav "${game}/Conquests/Saves/smoke.SAV")
cli(saves)
if(NOT code EQUAL 0 OR NOT err STREQUAL ""
   OR NOT out MATCHES "^conquests\t[^\n]*Conquests(/|\\\\)Saves\n\n[0-9]+-[0-9]+-[0-9]+T[0-9:]+Z\t258\t1340\t[^\n]*smoke.SAV\n$")
    fail("saves gave exit ${code}\n--- stdout\n${out}--- stderr\n${err}")
endif()
if(WINDOWS)
    execute_process(COMMAND ${RUN} reg delete ${key} /f OUTPUT_QUIET ERROR_QUIET)
endif()

# 5. render
cli(render --max 1000)
if(NOT code EQUAL 2 OR NOT out STREQUAL ""
   OR NOT err STREQUAL "vantorel-cli: render is not available in this build: it draws with the window, which this build leaves out\n")
    fail("render gave exit ${code}, stderr: ${err}")
endif()

if(failures GREATER 0)
    message(FATAL_ERROR "${failures} of the checks failed")
endif()
message(STATUS "${compared} golden runs, decompress, history, saves and render as on Linux")
