# libFuzzer target for platform/JpegDecoder, built only with -DGLIMT_FUZZ=ON
# and clang (libFuzzer ships with clang; Debian: clang and libclang-rt-dev).
#
#     cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DGLIMT_FUZZ=ON
#     cmake --build build-fuzz --target jpeg_fuzzer
#     build-fuzz/jpeg_fuzzer -max_total_time=600 corpus-work fuzz/corpus/jpeg

option(GLIMT_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(GLIMT_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(WARNING "GLIMT_FUZZ needs clang; ${CMAKE_CXX_COMPILER_ID} cannot build "
                        "libFuzzer targets, jpeg_fuzzer is left out")
    else()
        find_package(JPEG REQUIRED)
        find_package(Qt6 REQUIRED COMPONENTS Gui)

        if(NOT GLIMT_SOURCE_DIR)
            get_filename_component(GLIMT_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
        endif()

        add_executable(jpeg_fuzzer
            ${CMAKE_CURRENT_LIST_DIR}/jpeg_fuzzer.cpp
            ${GLIMT_SOURCE_DIR}/platform/JpegDecoder.h
            ${GLIMT_SOURCE_DIR}/platform/JpegDecoder.cpp)
        target_compile_features(jpeg_fuzzer PRIVATE cxx_std_20)
        target_include_directories(jpeg_fuzzer PRIVATE ${GLIMT_SOURCE_DIR})
        # The decoder is compiled into the fuzzer so that it is instrumented;
        # libjpeg and Qt come from the system and are not. Undefined
        # behaviour must stop the run, or the fuzzer would never report it.
        set(glimt_fuzz_flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
        target_compile_options(jpeg_fuzzer PRIVATE ${glimt_fuzz_flags} -g)
        target_link_options(jpeg_fuzzer PRIVATE ${glimt_fuzz_flags})
        target_link_libraries(jpeg_fuzzer PRIVATE Qt6::Gui JPEG::JPEG)
        unset(glimt_fuzz_flags)
    endif()
endif()
