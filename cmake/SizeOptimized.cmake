# The Windows downloads (preset win64, VANTOREL_SIZE_OPTIMIZED): programs a
# player downloads, so small, with no loss of speed where it counts. Our code
# is built for size (-Os), but for the decoder, the chart arithmetic and the
# canvas that rasterizes the chart, which keep the build type's optimization;
# every function and datum has a section of its own, so that the linker drops
# those nothing uses (--gc-sections). Included last, once every target is
# known; the Linux builds never set the option.
option(VANTOREL_SIZE_OPTIMIZED "Build for size but for the decoder, the chart arithmetic and the canvas (the Windows downloads)" OFF)
if(NOT VANTOREL_SIZE_OPTIMIZED)
    return()
endif()

# The files whose speed is measured (bench/explode_time.cpp, the paint
# benchmarks), by folder.
set(vantorel_speed_files
    src/core explode.cpp chart.cpp
    src/vcl graphics.cpp)

string(TOUPPER "${CMAKE_BUILD_TYPE}" vantorel_config)
string(REGEX MATCH "-O[0-9s]" vantorel_speed_level "${CMAKE_CXX_FLAGS_${vantorel_config}}")
if(NOT vantorel_speed_level)
    message(FATAL_ERROR "VANTOREL_SIZE_OPTIMIZED: the build type ${CMAKE_BUILD_TYPE} sets no -O level to keep")
endif()

function(vantorel_size_optimize dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "EXECUTABLE")
            target_compile_options(${target} PRIVATE -Os -ffunction-sections -fdata-sections)
        endif()
        if(type STREQUAL "EXECUTABLE")
            target_link_options(${target} PRIVATE -Wl,--gc-sections)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory ${subdirectories})
        vantorel_size_optimize(${subdirectory})
    endforeach()
endfunction()
vantorel_size_optimize(${PROJECT_SOURCE_DIR})

# A file's own options come after its target's, so these win: the speed
# files are compiled exactly as without this option.
set(dir)
foreach(item ${vantorel_speed_files})
    if(item MATCHES "^src/")
        set(dir ${PROJECT_SOURCE_DIR}/${item})
    else()
        set_source_files_properties(${dir}/${item} DIRECTORY ${dir} PROPERTIES COMPILE_OPTIONS
                                    "${vantorel_speed_level};-fno-function-sections;-fno-data-sections")
    endif()
endforeach()
