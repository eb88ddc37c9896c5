# glimt_windows_resources(target description file): gives a Windows executable its icon, its
# version block (file version GLIMT_FILE_VERSION, product version PROJECT_VERSION) and its
# manifest, from the templates in resources/windows/.
function(glimt_windows_resources target description file)
    set(GLIMT_RC_NAME ${target})
    set(GLIMT_RC_FILE ${file})
    set(GLIMT_RC_DESCRIPTION ${description})
    set(GLIMT_ICO ${PROJECT_SOURCE_DIR}/resources/glimt.ico)
    set(GLIMT_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    string(REPLACE "." "," GLIMT_FILE_VERSION_COMMAS "${GLIMT_FILE_VERSION}")
    set(GLIMT_PRODUCT_VERSION_COMMAS
        "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/glimt.manifest.in ${GLIMT_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/resources/windows/glimt.rc.in
        ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${GLIMT_ICO};${GLIMT_MANIFEST}")
endfunction()
