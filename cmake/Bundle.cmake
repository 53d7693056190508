# The application bundle, laid out as on the Mac so that every path rule holds unchanged.
set(TILLORA_BUNDLE "${CMAKE_BINARY_DIR}/tillora.app")
set(TILLORA_BUNDLE_MACOS "${TILLORA_BUNDLE}/Contents/MacOS")
set(TILLORA_BUNDLE_RESOURCES "${TILLORA_BUNDLE}/Contents/Resources")
set(TILLORA_HELPER_BUNDLE "${TILLORA_BUNDLE}/Contents/Frameworks/tillora Helper.app")
set(TILLORA_HELPER_MACOS "${TILLORA_HELPER_BUNDLE}/Contents/MacOS")
set(TILLORA_BUNDLE_VERSION "${PROJECT_VERSION}")

# Crash reports go to this host; empty means no report is sent.
set(TILLORA_CRASH_REPORT_HOST "" CACHE STRING "Host of the crash-report server")
# The web files are brought up to date from this server; empty means no update.
set(TILLORA_HOT_UPDATE_BASE_ADDRESS "" CACHE STRING "Base address of the hot-update server")

configure_file("${CMAKE_SOURCE_DIR}/resources/Info.plist.in" "${TILLORA_BUNDLE}/Contents/Info.plist" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/resources/Info.plist.in" "${TILLORA_HELPER_BUNDLE}/Contents/Info.plist" @ONLY)

# The test tooling's pages, logo and internal extensions, served under http://tests/, client://tests/ and
# chrome-extension:// from the top of the resource folder.
file(GLOB_RECURSE TILLORA_TEST_RESOURCE_FILES CONFIGURE_DEPENDS
  RELATIVE "${CMAKE_SOURCE_DIR}/resources" "${CMAKE_SOURCE_DIR}/resources/*.html" "${CMAKE_SOURCE_DIR}/resources/*.png"
  "${CMAKE_SOURCE_DIR}/resources/extensions/*")
list(FILTER TILLORA_TEST_RESOURCE_FILES EXCLUDE REGEX "^(app|error)/")
file(GLOB_RECURSE TILLORA_RESOURCE_FILES CONFIGURE_DEPENDS
  RELATIVE "${CMAKE_SOURCE_DIR}/resources" "${CMAKE_SOURCE_DIR}/resources/app/*" "${CMAKE_SOURCE_DIR}/resources/error/*")
# The interface resources (the menu bar) at the top of the resource folder.
file(GLOB TILLORA_NIB_FILES CONFIGURE_DEPENDS RELATIVE "${CMAKE_SOURCE_DIR}/resources" "${CMAKE_SOURCE_DIR}/resources/*.xml")
list(APPEND TILLORA_RESOURCE_FILES ${TILLORA_TEST_RESOURCE_FILES} ${TILLORA_NIB_FILES})
set(TILLORA_RESOURCE_OUTPUTS "")
foreach(f ${TILLORA_RESOURCE_FILES})
  add_custom_command(OUTPUT "${TILLORA_BUNDLE_RESOURCES}/${f}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/resources/${f}" "${TILLORA_BUNDLE_RESOURCES}/${f}"
    DEPENDS "${CMAKE_SOURCE_DIR}/resources/${f}")
  list(APPEND TILLORA_RESOURCE_OUTPUTS "${TILLORA_BUNDLE_RESOURCES}/${f}")
endforeach()
add_custom_target(bundle_resources ALL DEPENDS ${TILLORA_RESOURCE_OUTPUTS})

# The Chinese font that start-up copies into the machine's font folder: a
# freely licensed one from the system (fonts-wqy-microhei), copied at build
# time and never kept in the sources, under the file name start-up copies.
find_file(TILLORA_CJK_FONT wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH REQUIRED)
add_custom_command(OUTPUT "${TILLORA_BUNDLE_RESOURCES}/msyhl.ttc"
  COMMAND ${CMAKE_COMMAND} -E copy "${TILLORA_CJK_FONT}" "${TILLORA_BUNDLE_RESOURCES}/msyhl.ttc"
  DEPENDS "${TILLORA_CJK_FONT}")
add_custom_target(bundle_font ALL DEPENDS "${TILLORA_BUNDLE_RESOURCES}/msyhl.ttc")
add_dependencies(bundle_resources bundle_font)
