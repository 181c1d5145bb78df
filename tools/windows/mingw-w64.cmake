# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers, posix thread variant
# (Qt 6 and std::thread need winpthreads).
#
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=tools/windows/mingw-w64.cmake \
#         -DCMAKE_PREFIX_PATH=<prefix of the cross-built Qt, GMP, MPFR, GoogleTest>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FAIREZR_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FAIREZR_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FAIREZR_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${FAIREZR_MINGW_TRIPLET}-windres)

# Libraries, headers and packages come only from the mingw sysroot and the prefixes in
# CMAKE_PREFIX_PATH, never from the Linux host; programs (moc, uic, rcc) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${FAIREZR_MINGW_TRIPLET} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the .pc files of those prefixes alone: the host's would hand out Linux libraries.
set(fairezr_pkgconfig_dirs "")
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
    list(APPEND fairezr_pkgconfig_dirs ${prefix}/lib/pkgconfig)
endforeach()
if(NOT fairezr_pkgconfig_dirs)
    set(fairezr_pkgconfig_dirs /nonexistent)
endif()
string(REPLACE ";" ":" fairezr_pkgconfig_dirs "${fairezr_pkgconfig_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${fairezr_pkgconfig_dirs}")
unset(ENV{PKG_CONFIG_PATH})
unset(fairezr_pkgconfig_dirs)
