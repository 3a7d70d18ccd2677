# Installs the built project into a scratch prefix, then builds a small program against it
# twice, through find_package(pdexport) and through pkg-config, and runs both.
#   cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... [-DGENERATOR=...] [-DSANITIZE=ON]
#         -P consumer.cmake
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
    endif()
    set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file include/pdexport/pdexport.h lib/cmake/pdexport/pdexportConfig.cmake
        lib/pkgconfig/pdexport.pc)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "the install tree lacks ${file}")
    endif()
endforeach()

# The installed tool finds the installed library by itself.
run(${prefix}/bin/pdexport --version)

set(generator_options)
if(GENERATOR)
    set(generator_options -G ${GENERATOR})
endif()
# A sanitized library needs its runtime linked into the program first.
set(sanitize_flags)
if(SANITIZE)
    set(sanitize_flags -fsanitize=address,undefined)
endif()
string(REPLACE ";" " " sanitize_text "${sanitize_flags}")
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build ${generator_options}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_CXX_FLAGS=${sanitize_text}" "-DCMAKE_EXE_LINKER_FLAGS=${sanitize_text}")
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer ${WORK_DIR}/cmake.csv)

find_program(PKG_CONFIG pkg-config)
find_program(CXX NAMES c++ g++)
if(PKG_CONFIG AND CXX)
    set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
    run(${PKG_CONFIG} --cflags --libs pdexport)
    string(STRIP "${last_output}" flags)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # Qt's own headers ask for position-independent code.
    run(${CXX} -std=c++17 -fPIC ${sanitize_flags} ${CONSUMER_DIR}/main.cpp ${flags} -Wl,-rpath,${prefix}/lib
        -o ${WORK_DIR}/consumer-pc)
    run(${WORK_DIR}/consumer-pc ${WORK_DIR}/pkgconfig.csv)
endif()
