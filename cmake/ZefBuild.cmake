# Compiler settings shared by every target of the project.
set(ZEF_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wformat=2 -Wimplicit-fallthrough -Wno-missing-field-initializers)

add_compile_options("$<$<COMPILE_LANGUAGE:CXX,C>:${ZEF_WARNINGS}>")
add_compile_options(-fno-omit-frame-pointer)
# Files past 2 GiB on a 32-bit build.
add_compile_definitions(_FILE_OFFSET_BITS=64)
# Nothing is exported unless it says so.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

if(ZEF_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZEF_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
