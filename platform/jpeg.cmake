# JPEG decoding for the platform library, done with libjpeg itself rather than
# Qt's image plugins. Include this from the CMakeLists.txt that defines the
# library, after setting GLIMT_PLATFORM_TARGET to the library's target name:
#
#     set(GLIMT_PLATFORM_TARGET glimt_platform)
#     include(${CMAKE_CURRENT_SOURCE_DIR}/jpeg.cmake)
#
# Needs the libjpeg development files (Debian: libjpeg-dev, which brings
# libjpeg62-turbo-dev).

if(NOT GLIMT_PLATFORM_TARGET)
    message(FATAL_ERROR "platform/jpeg.cmake: set GLIMT_PLATFORM_TARGET before including it")
endif()
if(NOT TARGET ${GLIMT_PLATFORM_TARGET})
    message(FATAL_ERROR "platform/jpeg.cmake: no target named '${GLIMT_PLATFORM_TARGET}'")
endif()

find_package(JPEG REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui)

target_sources(${GLIMT_PLATFORM_TARGET} PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/JpegDecoder.h
    ${CMAKE_CURRENT_LIST_DIR}/JpegDecoder.cpp)
# The header hands out QImage, so users of the library need QtGui too;
# libjpeg stays an implementation detail.
target_link_libraries(${GLIMT_PLATFORM_TARGET} PUBLIC Qt6::Gui PRIVATE JPEG::JPEG)
