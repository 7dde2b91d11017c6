# What `cmake --install` puts beside the programs, and the Debian package
# that `cpack -G DEB` makes from the same install rules. Included last, when
# every install rule is known.

# Man pages and the changelog compressed as Debian wants them: gzip -9, no
# name or time stamp inside, so that the bytes depend on the text alone.
function(vrk_gzip_file source target)
  add_custom_command(OUTPUT ${target}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/packaging
    COMMAND gzip -9nc ${source} > ${target}
    DEPENDS ${source}
    COMMENT "Compressing ${source}")
endfunction()

set(VRK_PACKAGE_MAINTAINER "vrk developers <vrk@example.org>" CACHE STRING
    "Maintainer of the Debian package, 'name <address>'")

# The Debian copyright file carries LICENSE itself: each line indented by
# one blank, an empty line as " .".
file(READ ${CMAKE_SOURCE_DIR}/LICENSE VRK_LICENSE_TEXT)
string(STRIP "${VRK_LICENSE_TEXT}" VRK_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" VRK_LICENSE_TEXT "${VRK_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " VRK_LICENSE_TEXT " ${VRK_LICENSE_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/copyright.in ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE)

set(VRK_COMPRESSED_DOCS)
foreach(page vrk.1 TarVRK.1)
  vrk_gzip_file(${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.gz)
  list(APPEND VRK_COMPRESSED_DOCS ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page}.gz)
endforeach()
vrk_gzip_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
list(APPEND VRK_COMPRESSED_DOCS ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(vrk_docs ALL DEPENDS ${VRK_COMPRESSED_DOCS})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/vrk.1.gz ${CMAKE_CURRENT_BINARY_DIR}/packaging/TarVRK.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# A native package's changelog is changelog.gz; copyright holds the licence.
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
              ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME vrk)
set(CPACK_PACKAGE_VENDOR "vrk developers")
set(CPACK_PACKAGE_CONTACT "${VRK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lossless context-model file compressor and its tar archiver")
# One paragraph per line; CPack wraps nothing, so each stays under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "vrk compresses one file or stream with a context model and a range
coder, after a reversible filter chosen for each 64 KiB block (x86 code,
records, samples, pixels). It also works as a tar filter (tar -I vrk).
TarVRK packs files and folders into a .tvrk archive through 7-Zip and vrk,
and unpacks such archives.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# TarVRK makes and reads tars with libarchive, which dpkg-shlibdeps finds;
# 7-Zip is used by the Windows build only.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack installs into its staging folder through the same install script as
# `cmake --install`, and a whole-project install rewrites install_manifest.txt
# with the staging paths. Installed component by component it writes
# install_manifest_<component>.txt instead; all components still go into
# one package.
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
