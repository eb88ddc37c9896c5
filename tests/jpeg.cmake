# Unit test of platform/JpegDecoder. Include it from the tests' CMakeLists.txt;
# the enclosing project must call enable_testing() (or include(CTest)) for
# add_test() to reach ctest.
#
# The test reads resources/about.jpg and fuzz/corpus/jpeg/*.jpg from the
# source tree, whose root it gets as GLIMT_SOURCE_DIR (the parent of this
# folder unless already set).

find_package(JPEG REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Gui Test)

if(NOT GLIMT_SOURCE_DIR)
    get_filename_component(GLIMT_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()

add_executable(tst_jpegdecoder
    ${CMAKE_CURRENT_LIST_DIR}/tst_jpegdecoder.cpp
    ${GLIMT_SOURCE_DIR}/platform/JpegDecoder.h
    ${GLIMT_SOURCE_DIR}/platform/JpegDecoder.cpp)
set_target_properties(tst_jpegdecoder PROPERTIES AUTOMOC ON)
target_compile_features(tst_jpegdecoder PRIVATE cxx_std_20)
target_include_directories(tst_jpegdecoder PRIVATE ${GLIMT_SOURCE_DIR})
target_compile_definitions(tst_jpegdecoder PRIVATE GLIMT_SOURCE_DIR="${GLIMT_SOURCE_DIR}")
target_link_libraries(tst_jpegdecoder PRIVATE Qt6::Gui Qt6::Test JPEG::JPEG)

add_test(NAME tst_jpegdecoder COMMAND tst_jpegdecoder)
