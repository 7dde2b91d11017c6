# Windows resources of a program: the icon, a manifest that lets it use paths
# past 260 characters, and a version resource showing the project's version
# (the same text as --version).
enable_language(RC)

function(vrk_add_windows_resources target name description)
  set(VRK_RC_NAME ${name})
  set(VRK_RC_DESCRIPTION ${description})
  set(VRK_RC_ICON ${PROJECT_SOURCE_DIR}/windows/vrk.ico)
  set(VRK_RC_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  set(VRK_RC_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0)
  set(VRK_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/windows/programs.manifest ${VRK_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/windows/resources.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${name}.rc)
endfunction()
