# Cross-building the Windows programs on Linux with mingw-w64 (posix thread
# model, so that std::thread and friends work the same as on Linux).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VRK_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VRK_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VRK_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VRK_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VRK_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe each: no compiler runtime DLLs to ship beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine, quietly, with a wine folder of the build's
# own (created on first use).
find_program(VRK_WINE wine)
if(VRK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine ${VRK_WINE})
endif()
