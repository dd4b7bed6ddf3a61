# The browser build's compiler settings, shared by every target. Its libraries were built for
# WebAssembly into CMAKE_PREFIX_PATH by scripts/build-web, which also builds the content in a
# desktop tree (LAWNKEEP_CONTENT_DIR).

if(NOT EXISTS "${CMAKE_PREFIX_PATH}/lib/libSDL2.a")
  message(FATAL_ERROR "No WebAssembly libraries in ${CMAKE_PREFIX_PATH}: run scripts/build-web")
endif()

# Content parsing throws inside the engine and catches there.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# Its older standard library keeps coroutines under std::experimental, and says so each time.
add_compile_options(-Wno-deprecated-experimental-coroutine)

# The image, text and sound libraries' static builds name their targets "-static" only (SDL2
# itself adds the plain name); the engine links the plain names.
function(lawnkeep_web_alias name)
  if(TARGET ${name}-static AND NOT TARGET ${name})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${name} INTERFACE ${name}-static)
  endif()
endfunction()

find_package(SDL2 CONFIG REQUIRED)
# stb inside SDL2_image decodes PNG and JPEG, yet its package still asks for the libraries.
foreach(decoder PNG::PNG JPEG::JPEG)
  if(NOT TARGET ${decoder})
    add_library(${decoder} INTERFACE IMPORTED GLOBAL)
  endif()
endforeach()
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
foreach(target SDL2_image::SDL2_image SDL2_ttf::SDL2_ttf SDL2_mixer::SDL2_mixer)
  lawnkeep_web_alias(${target})
endforeach()
