# Cross-compiles edit for 64-bit Windows with mingw-w64 (Debian's g++-mingw-w64-x86-64). The
# posix-threads variant of the compiler is the one whose libstdc++ has std::thread. Everything
# is linked statically, so the programs need no DLL beside the system's own (and Wine none).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Tests and test discovery run the programs under Wine.
find_program(EDIT_WINE NAMES wine64 wine)
if(EDIT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${EDIT_WINE})
endif()

# libstdc++ 12's semaphores built on its atomic waits can sleep forever on this target, and
# std::stop_callback waits on one when a stop races its callback (a screen's Close would hang).
# The header's own switch selects the POSIX semaphores of winpthreads instead.
set(CMAKE_CXX_FLAGS_INIT "-D_GLIBCXX_USE_POSIX_SEMAPHORE=1")
