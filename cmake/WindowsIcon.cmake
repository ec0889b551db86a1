# The Windows program's icon, made from the SVG at build time: PNGs of the sizes Explorer, the
# taskbar and the title bars ask for (rsvg-convert), packed into an .ico (icotool), linked in as
# the resource IDI_ICON1, which Explorer and the taskbar show; the runtime gives it to every
# window (runtime/ProgramIconWin32.cpp).
function(quorvane_windows_icon target svg)
    find_program(QUORVANE_RSVG_CONVERT rsvg-convert)
    find_program(QUORVANE_ICOTOOL icotool)
    if(NOT QUORVANE_RSVG_CONVERT OR NOT QUORVANE_ICOTOOL)
        message(WARNING "rsvg-convert (librsvg2-bin) or icotool (icoutils) missing: "
                        "${target} gets no icon")
        return()
    endif()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/icon)
    file(MAKE_DIRECTORY ${dir})
    set(pngs "")
    set(ico_args "")
    foreach(size 16 20 24 32 40 48 64 256)
        set(png ${dir}/${size}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${QUORVANE_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
            DEPENDS ${svg} VERBATIM)
        list(APPEND pngs ${png})
        # The largest size is kept as PNG inside the .ico, as Windows stores it.
        if(size EQUAL 256)
            list(APPEND ico_args -r ${png})
        else()
            list(APPEND ico_args ${png})
        endif()
    endforeach()
    set(ico ${dir}/${target}.ico)
    add_custom_command(OUTPUT ${ico}
        COMMAND ${QUORVANE_ICOTOOL} -c -o ${ico} ${ico_args}
        DEPENDS ${pngs} VERBATIM)
    set(rc ${dir}/${target}.rc)
    file(WRITE ${rc} "IDI_ICON1 ICON \"${ico}\"\n")
    set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
    target_sources(${target} PRIVATE ${rc})
endfunction()
