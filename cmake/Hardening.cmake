# The hardening Debian builds its packages with, as dpkg-buildflags gives it with
# hardening=+all: stack protection, checked string and memory functions, format checks, and a
# read-only relocation table bound at start. Only those flags are taken (the build type keeps
# its own optimisation and debug information), and only for the optimised builds that are
# installed and packaged: the checked functions need optimisation, and the sanitizer and fuzz
# builds bring their own checks.
option(GLIMT_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
# Whether this build has them, for tests/deb_check.sh.
set(GLIMT_HARDENED OFF CACHE INTERNAL "")
if(GLIMT_HARDENING AND NOT GLIMT_SANITIZE AND NOT GLIMT_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    find_program(GLIMT_DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT GLIMT_DPKG_BUILDFLAGS)
        message(WARNING "dpkg-buildflags not found: built without Debian's hardening flags")
    else()
        set(GLIMT_HARDENED ON CACHE INTERNAL "")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        if(NOT GLIMT_DPKG_BUILDFLAGS)
            break()
        endif()
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${GLIMT_DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        separate_arguments(flags UNIX_COMMAND "${flags}")
        foreach(flag IN LISTS flags)
            if(NOT flag MATCHES "^-(fstack-protector|fstack-clash-protection|fcf-protection|D_FORTIFY_SOURCE|Wformat|Werror=format-security|Wl,-z,)")
                continue()
            endif()
            if(kind STREQUAL "LDFLAGS")
                add_link_options(${flag})
            else()
                add_compile_options(${flag})
            endif()
        endforeach()
    endforeach()
endif()
