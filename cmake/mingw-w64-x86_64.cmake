# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix threading variant, which
# Qt needs for std::thread and std::mutex). QUORVANE_QT_PREFIX, when set, is the cross-built Qt.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
if(DEFINED ENV{QUORVANE_QT_PREFIX})
    set(QUORVANE_QT_PREFIX $ENV{QUORVANE_QT_PREFIX})
endif()
if(QUORVANE_QT_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${QUORVANE_QT_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${QUORVANE_QT_PREFIX})
endif()
# Host programs (moc, uic, rcc from the system's Qt) are found on the build machine; everything
# that is linked comes from the Windows side only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
