# The DOS build: build/dos/TEXSPIN.EXE, an MZ executable in 32-bit flat protected mode, from the
# same render, math and frame-loop sources as every other build, the same compiler told to make
# i486 code with the x87, nasm for the start-up, and ld writing the MZ header itself
# (src/dos/texspin.ld). No C library and no libgcc: src/dos/ has what the code needs of them.
# Left out under the sanitizers and the fuzzers, and where nasm or 32-bit headers are missing.

set(TEXSPIN_DOS_COMPILE_FLAGS
  -m32 -march=i486 -mtune=i486 -mfpmath=387 -ffloat-store -fno-pie -fno-pic
  -fno-exceptions -fno-rtti -fno-stack-protector -fno-asynchronous-unwind-tables
  -fno-threadsafe-statics -fno-use-cxa-atexit -fcf-protection=none
  # ld's binary output resolves references to GNU "unique" symbols (inline constants such as
  # kIdentity) in every object but the one whose copy it keeps to address 0.
  -fno-gnu-unique
  # The span filler's rows go to the i486 row stepper (src/render/row_stepper_i486.asm).
  -DTEXSPIN_I486_ROWS)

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
    frame/back_buffer.cpp image/pcx.cpp image/pcx_diagnosis.cpp)
  list(APPEND texspin_dos_core_sources ${CMAKE_SOURCE_DIR}/src/${source})
endforeach()
set(texspin_dos_shared_sources ${texspin_dos_core_sources}
  src/app/angle_triple.cpp src/app/whole_number.cpp src/app/texture_warning.cpp)
file(GLOB texspin_dos_own_sources CONFIGURE_DEPENDS src/dos/*.cpp src/platform/dos/*.cpp)
# Everything of a DOS program but its entry: the core, the run-time and the DOS backend.
add_library(texspin_dos_objects OBJECT EXCLUDE_FROM_ALL
  ${texspin_dos_shared_sources} ${texspin_dos_own_sources})
target_compile_options(texspin_dos_objects PUBLIC ${TEXSPIN_DOS_COMPILE_FLAGS})
target_include_directories(texspin_dos_objects PUBLIC src)
target_compile_definitions(texspin_dos_objects PUBLIC TEXSPIN_VERSION="${PROJECT_VERSION}")
target_link_libraries(texspin_dos_objects PUBLIC texspin_flags)
# The run-time's own mem* functions must not be turned back into calls to themselves.
set_source_files_properties(src/dos/runtime.cpp src/dos/divide64.cpp TARGET_DIRECTORY
  texspin_dos_objects PROPERTIES COMPILE_OPTIONS "-fno-builtin;-fno-tree-loop-distribute-patterns")

# The texture's warning is text put together once: small code, not fast code.
set_source_files_properties(src/app/texture_warning.cpp src/image/pcx_diagnosis.cpp
  TARGET_DIRECTORY texspin_dos_objects PROPERTIES COMPILE_OPTIONS "-Os")

set(TEXSPIN_DOS_DIR ${CMAKE_BINARY_DIR}/dos)
add_custom_command(OUTPUT ${TEXSPIN_DOS_DIR}/start.o
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TEXSPIN_DOS_DIR}
  COMMAND ${TEXSPIN_NASM} -f elf32 -o ${TEXSPIN_DOS_DIR}/start.o ${CMAKE_SOURCE_DIR}/src/dos/start.asm
  DEPENDS ${CMAKE_SOURCE_DIR}/src/dos/start.asm
  COMMENT "Assembling the DOS start-up")
# The i486 row stepper the span filler takes on the x87 (src/render/row_stepper.h), for the DOS
# programs and the i386 test processes alike.
set(TEXSPIN_DOS_ROW_STEPPER ${TEXSPIN_DOS_DIR}/row_stepper_i486.o)
add_custom_command(OUTPUT ${TEXSPIN_DOS_ROW_STEPPER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${TEXSPIN_DOS_DIR}
  COMMAND ${TEXSPIN_NASM} -f elf32 -o ${TEXSPIN_DOS_ROW_STEPPER}
          ${CMAKE_SOURCE_DIR}/src/render/row_stepper_i486.asm
  DEPENDS ${CMAKE_SOURCE_DIR}/src/render/row_stepper_i486.asm
  COMMENT "Assembling the i486 row stepper")
# Programs linked in other folders (the tests') wait for the assembled objects through this
# target: a file made in another folder has no rule there.
add_custom_target(texspin_dos_assembled DEPENDS ${TEXSPIN_DOS_DIR}/start.o ${TEXSPIN_DOS_ROW_STEPPER})

# texspin_dos_program(TARGET FILE.EXE ENTRY.cpp...): a DOS program of the start-up, the objects
# above and its entry (which defines dosMain), written to build/dos/FILE.EXE.
function(texspin_dos_program target file)
  add_library(${target}_entry OBJECT EXCLUDE_FROM_ALL ${ARGN})
  target_link_libraries(${target}_entry PRIVATE texspin_dos_objects)
  set(exe ${TEXSPIN_DOS_DIR}/${file})
  add_custom_command(OUTPUT ${exe}
    COMMAND ${CMAKE_LINKER} -m elf_i386 --no-warn-rwx-segments
            -T ${CMAKE_SOURCE_DIR}/src/dos/texspin.ld -o ${exe} ${TEXSPIN_DOS_DIR}/start.o
            ${TEXSPIN_DOS_ROW_STEPPER}
            "$<TARGET_OBJECTS:${target}_entry>" "$<TARGET_OBJECTS:texspin_dos_objects>"
    DEPENDS ${TEXSPIN_DOS_DIR}/start.o ${TEXSPIN_DOS_ROW_STEPPER} ${target}_entry
            texspin_dos_objects texspin_dos_assembled
            "$<TARGET_OBJECTS:${target}_entry>" "$<TARGET_OBJECTS:texspin_dos_objects>"
            ${CMAKE_SOURCE_DIR}/src/dos/texspin.ld
    COMMAND_EXPAND_LISTS
    COMMENT "Linking build/dos/${file}")
  add_custom_target(${target} DEPENDS ${exe})
  add_dependencies(${target} texspin_dos_assembled)
endfunction()

texspin_dos_program(texspin_dos TEXSPIN.EXE src/app/dos_main.cpp)

# build/dos/texspin-dos.zip: the program, the texture and a README.TXT with DOS's line ends.
set(dos_package ${TEXSPIN_DOS_DIR}/package)
add_custom_command(OUTPUT ${TEXSPIN_DOS_DIR}/texspin-dos.zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dos_package}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dos_package}
  COMMAND ${CMAKE_COMMAND} -E copy ${TEXSPIN_DOS_DIR}/TEXSPIN.EXE ${dos_package}/TEXSPIN.EXE
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/s_brivel.pcx
          ${dos_package}/S_BRIVEL.PCX
  COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/dos/README.TXT
          -DOUT=${dos_package}/README.TXT -P ${CMAKE_SOURCE_DIR}/dos/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${TEXSPIN_DOS_DIR}/texspin-dos.zip
  COMMAND ${CMAKE_COMMAND} -E chdir ${dos_package} ${CMAKE_COMMAND} -E tar cf
          ${TEXSPIN_DOS_DIR}/texspin-dos.zip --format=zip TEXSPIN.EXE S_BRIVEL.PCX README.TXT
  DEPENDS ${TEXSPIN_DOS_DIR}/TEXSPIN.EXE ${CMAKE_SOURCE_DIR}/assets/s_brivel.pcx
          ${CMAKE_SOURCE_DIR}/dos/README.TXT ${CMAKE_SOURCE_DIR}/dos/crlf.cmake
  COMMENT "Packing build/dos/texspin-dos.zip")
add_custom_target(texspin_dos_zip DEPENDS ${TEXSPIN_DOS_DIR}/texspin-dos.zip)
# The program is linked by its own target alone: two targets making one file at once in a
# parallel build would write it together.
add_dependencies(texspin_dos_zip texspin_dos)
endif()
