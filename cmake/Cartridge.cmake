# kest_add_cartridge(NAME SOURCE [PLAYABLE] [OUTPUT file-name] [DEPENDS files...]
#                    [INCLUDES dirs...])
#
# Assembles one of our cartridge programs with nasm into a complete image
# (the program pads itself and writes its own footer), OUTPUT defaulting to
# NAME.wsc. A PLAYABLE cartridge goes to ${CMAKE_BINARY_DIR}/roms/, the
# folder kestmenu lists next to kest; test and benchmark programs go to
# ${CMAKE_BINARY_DIR}/test-roms/, so that the launcher does not offer them.
# Defines the target cart_<NAME> and the variable CART_<NAME>_PATH.
find_program(NASM_EXECUTABLE nasm REQUIRED)

set(KEST_ROM_OUTPUT_DIR ${CMAKE_BINARY_DIR}/roms)
set(KEST_TEST_ROM_OUTPUT_DIR ${CMAKE_BINARY_DIR}/test-roms)
file(MAKE_DIRECTORY ${KEST_ROM_OUTPUT_DIR} ${KEST_TEST_ROM_OUTPUT_DIR})

function(kest_add_cartridge NAME SOURCE)
  cmake_parse_arguments(CART "PLAYABLE" "OUTPUT" "DEPENDS;INCLUDES" ${ARGN})
  if(NOT CART_OUTPUT)
    set(CART_OUTPUT ${NAME}.wsc)
  endif()
  get_filename_component(src ${SOURCE} ABSOLUTE)
  get_filename_component(srcdir ${src} DIRECTORY)
  if(CART_PLAYABLE)
    set(out ${KEST_ROM_OUTPUT_DIR}/${CART_OUTPUT})
  else()
    set(out ${KEST_TEST_ROM_OUTPUT_DIR}/${CART_OUTPUT})
  endif()
  set(incs -I${srcdir}/)
  foreach(dir ${CART_INCLUDES})
    list(APPEND incs -I${dir}/)
  endforeach()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${NASM_EXECUTABLE} -f bin ${incs} -o ${out} ${src}
    DEPENDS ${src} ${CART_DEPENDS}
    COMMENT "Assembling cartridge ${CART_OUTPUT}"
    VERBATIM)
  add_custom_target(cart_${NAME} ALL DEPENDS ${out})
  set(CART_${NAME}_PATH ${out} PARENT_SCOPE)
  set_property(GLOBAL APPEND PROPERTY KEST_CARTRIDGES ${out})
  set_property(GLOBAL APPEND PROPERTY KEST_CARTRIDGE_TARGETS cart_${NAME})
endfunction()
