# A unit is a package (svg/) or a base library (base/json/). Units are found by their folders, so adding one
# touches no shared file. Each is installed as one component of the CMake package.

include(CMakePackageConfigHelpers)
include(GNUInstallDirs)

set(KIV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kiv)

# Sets `result` to the unit that the current folder belongs to.
function(kiv_current_unit result)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "^(base/)?([^/]+).*" "\\2" unit ${folder})
  set(${result} ${unit} PARENT_SCOPE)
endfunction()

# Notes a line that the installed package runs before it imports the targets of the current unit.
function(kiv_record_requirement line)
  kiv_current_unit(unit)
  set_property(GLOBAL APPEND PROPERTY KIV_REQUIREMENTS_${unit} "${line}")
endfunction()

# find_package(... REQUIRED) for what a library links to; the installed package repeats the search.
macro(kiv_find_package)
  find_package(${ARGV} REQUIRED)
  string(JOIN " " kiv_arguments ${ARGV})
  kiv_record_requirement("find_dependency(${kiv_arguments})")
endmacro()

# The same for a library that only pkg-config knows. Its target is PkgConfig::<name>.
macro(kiv_find_pkg_config name module)
  kiv_find_package(PkgConfig)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${module})
  kiv_record_requirement("pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${module})")
endmacro()

function(kiv_add_base_library name)
  get_property(added GLOBAL PROPERTY KIV_BASE_LIBRARIES)
  if(NOT name IN_LIST added)
    set_property(GLOBAL APPEND PROPERTY KIV_BASE_LIBRARIES ${name})
    add_subdirectory(${PROJECT_SOURCE_DIR}/base/${name} ${PROJECT_BINARY_DIR}/base/${name})
  endif()
endfunction()

# Adds the base libraries that the given targets live in (kiv::db_postgres lives in base/db) and sets
# `result` to their names. So a package that is built alone needs only its own dependencies.
function(kiv_add_base_libraries_of result)
  set(names)
  foreach(target IN LISTS ARGN)
    string(REGEX REPLACE "^kiv::([a-z0-9]+).*" "\\1" name ${target})
    if(target MATCHES "^kiv::" AND EXISTS ${PROJECT_SOURCE_DIR}/base/${name}/CMakeLists.txt)
      list(APPEND names ${name})
      kiv_add_base_library(${name})
    endif()
  endforeach()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

# Sets `result` to the names of the folders in `parent` that hold a CMakeLists.txt.
function(kiv_list_folders result parent)
  file(GLOB files RELATIVE ${parent} ${parent}/*/CMakeLists.txt)
  list(TRANSFORM files REPLACE "/CMakeLists.txt$" "")
  set(${result} ${files} PARENT_SCOPE)
endfunction()

function(kiv_add_units)
  if(KIV_BUILD_ALL)
    kiv_list_folders(libraries ${PROJECT_SOURCE_DIR}/base)
    foreach(library IN LISTS libraries)
      kiv_add_base_library(${library})
    endforeach()
  endif()

  kiv_list_folders(packages ${PROJECT_SOURCE_DIR})
  list(REMOVE_ITEM packages tests)
  foreach(package IN LISTS packages)
    string(TOUPPER KIV_BUILD_${package} switch)
    option(${switch} "Build the ${package} package" ${KIV_BUILD_ALL})
    if(${switch})
      add_subdirectory(${package})
    endif()
  endforeach()
endfunction()

function(kiv_install_units)
  get_property(units GLOBAL PROPERTY KIV_UNITS)
  list(REMOVE_DUPLICATES units)
  set(folder ${PROJECT_BINARY_DIR}/package)

  foreach(unit IN LISTS units)
    get_property(lines GLOBAL PROPERTY KIV_REQUIREMENTS_${unit})
    list(REMOVE_DUPLICATES lines)
    list(JOIN lines "\n" requirements)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/kiv-unit.cmake.in ${folder}/kiv-${unit}.cmake @ONLY)
    install(FILES ${folder}/kiv-${unit}.cmake DESTINATION ${KIV_INSTALL_CMAKEDIR})
    install(EXPORT kiv-${unit}-targets NAMESPACE kiv:: DESTINATION ${KIV_INSTALL_CMAKEDIR})
  endforeach()

  configure_file(${PROJECT_SOURCE_DIR}/cmake/kiv-config.cmake.in ${folder}/kiv-config.cmake @ONLY)
  write_basic_package_version_file(${folder}/kiv-config-version.cmake COMPATIBILITY SameMinorVersion)
  install(FILES ${folder}/kiv-config.cmake ${folder}/kiv-config-version.cmake
          DESTINATION ${KIV_INSTALL_CMAKEDIR})
endfunction()
