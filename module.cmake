# The driver module "KRV400.ZFN".
#
# krv400_kit holds the kit's own code (framework/, ui/, the headers in
# include/); krv400_device holds the scanner driver (device/). The module is
# both in one shared object that exports only the host entry and the
# functions found by name. Tests link krv400_kit with a small test device of
# their own in place of krv400_device.
file(GLOB KRV400_KIT_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/framework/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/pipeline/*.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp)
add_library(krv400_kit STATIC ${KRV400_KIT_SOURCES})
target_include_directories(krv400_kit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(krv400_kit PUBLIC zefwin)
