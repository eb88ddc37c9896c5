# glimt_man_page(NAME SOURCE [DEPENDS ...]): installs the man page SOURCE (a file of the build
# or of the sources) as NAME.gz, compressed as Debian's policy has it (gzip -9n: no name, no time
# stamp, so that the package is the same from build to build).
function(glimt_man_page name source)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND gzip -9n -c ${source} > ${compressed}
        DEPENDS ${source} ${ARG_DEPENDS}
        COMMENT "Compressing ${name}")
    add_custom_target(${name}-gz ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
