# The driver module "KRV400.ZFN".
#
# krv400_kit holds the kit's own code (framework/, transport/, pipeline/,
# ui/, the headers in include/); the module is the scanner driver (device/) with the whole kit in
# one shared object that exports only the host entry and the functions found
# by name. Tests link krv400_kit with a small test device of their own.
file(GLOB KRV400_KIT_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/framework/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/transport/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pipeline/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
add_library(krv400_kit STATIC ${KRV400_KIT_SOURCES})
target_include_directories(krv400_kit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(krv400_kit PUBLIC lk1 zefwin)

file(GLOB KRV400_DEVICE_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/device/*.cpp)
add_library(krv400_module SHARED ${KRV400_DEVICE_SOURCES})
set_target_properties(krv400_module PROPERTIES PREFIX "" SUFFIX "" OUTPUT_NAME KRV400.ZFN
  LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/module.map)
target_link_libraries(krv400_module PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,krv400_kit>")
target_link_options(krv400_module PRIVATE
  -Wl,--version-script=${CMAKE_CURRENT_SOURCE_DIR}/module.map -Wl,--no-undefined)
zef_add_resources(krv400_module resources/krv400.rc)
