# vantorel_embed_resources(TARGET FUNCTION NAME=FILE...)
# Builds the files into TARGET as layer resources: the generated source
# defines `void FUNCTION()`, which registers each file under its NAME, and
# which the target calls before the resources are used.
function(vantorel_embed_resources target function)
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
    set(entries "")
    set(files "")
    foreach(entry IN LISTS ARGN)
        string(FIND "${entry}" "=" split)
        string(SUBSTRING "${entry}" 0 ${split} name)
        math(EXPR start "${split} + 1")
        string(SUBSTRING "${entry}" ${start} -1 file)
        get_filename_component(file "${file}" ABSOLUTE)
        list(APPEND entries "${name}=${file}")
        list(APPEND files "${file}")
    endforeach()
    string(REPLACE ";" "|" entries_arg "${entries}")
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DFUNCTION=${function} "-DENTRIES=${entries_arg}"
                -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
        DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
        COMMENT "Embedding resources for ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${output})
endfunction()
