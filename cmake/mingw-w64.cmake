# CMake toolchain file for the Windows build: 64-bit Windows through Debian's MinGW-w64 cross
# compilers (the "posix" thread model, which C++ threads and Qt 6 need).
#
# The libraries built for Windows by scripts/windows live in a cache folder outside the work tree,
# one install prefix per component (zlib, openssl, qt, ...). They are searched as root paths next
# to the compiler's own sysroot, so find_package() and find_library() see only Windows files and
# never the build machine's Linux ones. The folder comes from KERVO_WINDOWS_CACHE (environment),
# /var/cache/kervo-windows by default; it is read from the environment because CMake reads this
# file again for every try_compile() project, where cache variables do not reach.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KERVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KERVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KERVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KERVO_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${KERVO_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KERVO_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(DEFINED ENV{KERVO_WINDOWS_CACHE} AND NOT "$ENV{KERVO_WINDOWS_CACHE}" STREQUAL "")
    set(KERVO_WINDOWS_CACHE "$ENV{KERVO_WINDOWS_CACHE}")
else()
    set(KERVO_WINDOWS_CACHE /var/cache/kervo-windows)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${KERVO_MINGW_TRIPLE})
file(GLOB _kervo_prefixes LIST_DIRECTORIES true "${KERVO_WINDOWS_CACHE}/prefix/*")
foreach(_prefix IN LISTS _kervo_prefixes)
    if(IS_DIRECTORY "${_prefix}")
        list(APPEND CMAKE_FIND_ROOT_PATH "${_prefix}")
    endif()
endforeach()

# Programs run on the build machine (moc, rcc, perl, ...); everything else comes from the roots.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config must not answer with the build machine's .pc files either.
set(_kervo_pc_dirs)
foreach(_prefix IN LISTS _kervo_prefixes)
    if(IS_DIRECTORY "${_prefix}/lib/pkgconfig")
        list(APPEND _kervo_pc_dirs "${_prefix}/lib/pkgconfig")
    endif()
endforeach()
string(REPLACE ";" ":" _kervo_pc_path "${_kervo_pc_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_kervo_pc_path}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
