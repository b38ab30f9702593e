# Cross-builds biaschk.exe for 64-bit Windows with MinGW-w64. The posix
# thread model (Debian's g++-mingw-w64-x86-64-posix): GoogleTest needs
# std::thread and std::mutex, which the win32 model lacks.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BIASCHK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BIASCHK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BIASCHK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BIASCHK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BIASCHK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One file to copy to a Windows machine: the C and C++ runtimes and
# winpthread linked in, nothing needed beyond Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
