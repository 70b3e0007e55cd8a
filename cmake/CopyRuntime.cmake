# Copies the runtime folders of the repo beside the binary.
# Folders that the program only reads are mirrored; config/ files are copied
# only when missing, since the program writes its settings there.
foreach(dir initSql print/pt)
    if(EXISTS "${SRC}/${dir}")
        file(COPY "${SRC}/${dir}/" DESTINATION "${DST}/${dir}")
    endif()
endforeach()
file(GLOB_RECURSE configFiles RELATIVE "${SRC}/config" "${SRC}/config/*")
foreach(f ${configFiles})
    if(NOT EXISTS "${DST}/config/${f}")
        get_filename_component(d "${DST}/config/${f}" DIRECTORY)
        file(COPY "${SRC}/config/${f}" DESTINATION "${d}")
    endif()
endforeach()
