# The DOS build: build/dos/TEXSPIN.EXE, an MZ executable in 32-bit flat protected mode, from the
# same render, math and frame-loop sources as every other build, the same compiler told to make
# i486 code with the x87, nasm for the start-up, and ld writing the MZ header itself
# (src/dos/texspin.ld). No C library and no libgcc: src/dos/ has what the code needs of them.
# Left out under the sanitizers and the fuzzers, and where nasm or 32-bit headers are missing.

set(TEXSPIN_DOS_COMPILE_FLAGS
  -m32 -march=i486 -mtune=i486 -mfpmath=387 -ffloat-store -fno-pie -fno-pic
  -fno-exceptions -fno-rtti -fno-stack-protector -fno-asynchronous-unwind-tables
  -fno-threadsafe-statics -fno-use-cxa-atexit -fcf-protection=none)

find_program(TEXSPIN_NASM nasm)
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-m32")
check_cxx_source_compiles("#include <cstdio>\n#include <array>\nint main() { return 0; }"
                          TEXSPIN_HAVE_M32)
unset(CMAKE_REQUIRED_FLAGS)

set(TEXSPIN_DOS OFF)
if(TEXSPIN_NASM AND TEXSPIN_HAVE_M32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND NOT TEXSPIN_SANITIZE AND NOT TEXSPIN_FUZZ)
  set(TEXSPIN_DOS ON)
elseif(NOT TEXSPIN_SANITIZE AND NOT TEXSPIN_FUZZ)
  message(STATUS "nasm or 32-bit headers (g++-multilib) not found: no DOS build")
endif()
if(TEXSPIN_DOS)

# The shared core the DOS program is made of (also the i386 test's), the option values it
# shares with the native program, and its own sources.
set(texspin_dos_core_sources)
foreach(source
    math/angle_tables.cpp math/invert.cpp math/spin_orientation.cpp
    render/clip.cpp render/edges.cpp render/planes.cpp render/renderer.cpp render/spans.cpp
    driver/frame_loop.cpp driver/random.cpp driver/scene.cpp
    frame/back_buffer.cpp image/pcx.cpp)
  list(APPEND texspin_dos_core_sources ${CMAKE_SOURCE_DIR}/src/${source})
endforeach()
set(texspin_dos_shared_sources ${texspin_dos_core_sources}
  src/app/angle_triple.cpp src/app/whole_number.cpp)
file(GLOB texspin_dos_own_sources CONFIGURE_DEPENDS src/dos/*.cpp src/platform/dos/*.cpp)
add_library(texspin_dos_objects OBJECT EXCLUDE_FROM_ALL
  ${texspin_dos_shared_sources} ${texspin_dos_own_sources} src/app/dos_main.cpp)
target_compile_options(texspin_dos_objects PRIVATE ${TEXSPIN_DOS_COMPILE_FLAGS})
target_include_directories(texspin_dos_objects PRIVATE src)
target_compile_definitions(texspin_dos_objects PRIVATE TEXSPIN_VERSION="${PROJECT_VERSION}")
target_link_libraries(texspin_dos_objects PRIVATE texspin_flags)
# The run-time's own mem* functions must not be turned back into calls to themselves.
set_source_files_properties(src/dos/runtime.cpp src/dos/divide64.cpp TARGET_DIRECTORY
  texspin_dos_objects PROPERTIES COMPILE_OPTIONS "-fno-builtin;-fno-tree-loop-distribute-patterns")

set(dos_dir ${CMAKE_BINARY_DIR}/dos)
add_custom_command(OUTPUT ${dos_dir}/start.o
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dos_dir}
  COMMAND ${TEXSPIN_NASM} -f elf32 -o ${dos_dir}/start.o ${CMAKE_SOURCE_DIR}/src/dos/start.asm
  DEPENDS ${CMAKE_SOURCE_DIR}/src/dos/start.asm
  COMMENT "Assembling the DOS start-up")
add_custom_command(OUTPUT ${dos_dir}/TEXSPIN.EXE
  COMMAND ${CMAKE_LINKER} -m elf_i386 --no-warn-rwx-segments -T ${CMAKE_SOURCE_DIR}/src/dos/texspin.ld
          -o ${dos_dir}/TEXSPIN.EXE ${dos_dir}/start.o "$<TARGET_OBJECTS:texspin_dos_objects>"
  DEPENDS ${dos_dir}/start.o texspin_dos_objects "$<TARGET_OBJECTS:texspin_dos_objects>"
          ${CMAKE_SOURCE_DIR}/src/dos/texspin.ld
  COMMAND_EXPAND_LISTS
  COMMENT "Linking build/dos/TEXSPIN.EXE")
add_custom_target(texspin_dos DEPENDS ${dos_dir}/TEXSPIN.EXE)
endif()
