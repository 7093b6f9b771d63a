# One function for each kind of target. Paths are relative to the calling CMakeLists.txt. Tests, benchmarks
# and fuzzing harnesses may include the private headers in the caller's src/.

# kiv_library(<name> HEADERS <below include/>... SOURCES <below src/>...
#             [DEPS <named in its headers>...] [PRIVATE_DEPS <named only in its sources>...])
#
# Declares and installs the static library kiv::<name>, whose real target is kiv_<name>.
function(kiv_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS;SOURCES;DEPS;PRIVATE_DEPS")
  list(TRANSFORM arg_HEADERS PREPEND include/)
  list(TRANSFORM arg_SOURCES PREPEND src/)
  set(target kiv_${name})

  add_library(${target} STATIC ${arg_SOURCES})
  add_library(kiv::${name} ALIAS ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
  target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS include FILES ${arg_HEADERS})
  target_include_directories(${target} PRIVATE src)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_link_libraries(${target} PUBLIC ${arg_DEPS} PRIVATE ${arg_PRIVATE_DEPS})

  kiv_current_unit(unit)
  kiv_add_base_libraries_of(bases ${arg_DEPS} ${arg_PRIVATE_DEPS})
  list(REMOVE_ITEM bases ${unit})
  foreach(base IN LISTS bases)
    kiv_record_requirement("kiv_import(${base})")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY KIV_UNITS ${unit})
  install(TARGETS ${target} EXPORT kiv-${unit}-targets FILE_SET HEADERS)

  if(KIV_CHECK_HEADERS)
    kiv_check_headers(${target} ${arg_HEADERS})
  endif()
endfunction()

# Compiles one source for each header, which includes that header alone, with no more than what a user of
# `target` sees. The target `headers` stands for all of them; it builds no library.
function(kiv_check_headers target)
  set(sources)
  foreach(header IN LISTS ARGN)
    string(REGEX REPLACE "^include/" "" header ${header})
    set(source ${CMAKE_CURRENT_BINARY_DIR}/headers/${header}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include <${header}>\n")
    list(APPEND sources ${source})
  endforeach()
  add_library(${target}_headers OBJECT ${sources})
  foreach(requirement IN ITEMS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    set_property(TARGET ${target}_headers PROPERTY ${requirement} $<TARGET_PROPERTY:${target},INTERFACE_${requirement}>)
  endforeach()
  kiv_add_to_group(headers ${target}_headers)
endfunction()

function(kiv_executable name sources dependencies)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${dependencies})
  kiv_add_base_libraries_of(bases ${dependencies})
endfunction()

# Makes the target `group`, which only stands for its members, depend on `member`.
function(kiv_add_to_group group member)
  if(NOT TARGET ${group})
    add_custom_target(${group})
  endif()
  add_dependencies(${group} ${member})
endfunction()

# kiv_program(<name> SOURCES <below src/>... DEPS ...)
#
# Declares a program that is installed.
function(kiv_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPS")
  list(TRANSFORM arg_SOURCES PREPEND src/)
  kiv_executable(${name} "${arg_SOURCES}" "${arg_DEPS}")
  install(TARGETS ${name})
endfunction()

# kiv_test(<name> SOURCES <below tests/>... DEPS ... [THREADS] [PROGRAMS <target>...] [LAUNCHER <command>...])
#
# Declares a GoogleTest suite, labelled with its unit's name. The macro KIV_TEST_DIR is the path of tests/.
#   THREADS   also runs it under ThreadSanitizer.
#   PROGRAMS  are targets that the suite runs; test::ProgramPath finds them.
#   LAUNCHER  is a command that is given the suite to run, such as a script that starts servers around it.
function(kiv_test name)
  if(NOT KIV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "THREADS" "" "SOURCES;DEPS;PROGRAMS;LAUNCHER")
  kiv_current_unit(unit)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  if(unit STREQUAL "tests")
    set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  list(TRANSFORM arg_SOURCES PREPEND ${folder}/)

  kiv_executable(${name} "${arg_SOURCES}" "${arg_DEPS};kiv_test_support")
  target_include_directories(${name} PRIVATE src ${folder})
  target_compile_definitions(${name} PRIVATE KIV_TEST_DIR="${folder}")
  target_compile_options(${name} PRIVATE -O0)  # Optimising a suite costs far more time than it saves.
  if(arg_PROGRAMS)
    add_dependencies(${name} ${arg_PROGRAMS})
  endif()

  add_test(NAME ${name} COMMAND ${arg_LAUNCHER} $<TARGET_FILE:${name}> --gtest_brief=1)
  set_property(TEST ${name} PROPERTY LABELS ${unit})
  kiv_add_to_group(${unit}_tests ${name})
  if(arg_THREADS)
    set_property(TEST ${name} APPEND PROPERTY LABELS threads)
    kiv_add_to_group(threads_tests ${name})
  endif()
endfunction()

# kiv_example(<name> DEPS ... [RUN [<argument>...]])
#
# Declares the example examples/<name>.cpp. With RUN, CTest runs it in the build folder and expects exit code 0.
function(kiv_example name)
  if(NOT KIV_BUILD_EXAMPLES)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS;RUN")
  kiv_executable(${name} examples/${name}.cpp "${arg_DEPS}")

  if(KIV_BUILD_TESTS AND "RUN" IN_LIST ARGN)
    kiv_current_unit(unit)
    add_test(NAME example_${name} COMMAND ${name} ${arg_RUN})
    set_property(TEST example_${name} PROPERTY LABELS ${unit})
    kiv_add_to_group(${unit}_tests ${name})
  endif()
endfunction()

# kiv_benchmark(<name> SOURCES <below bench/>... DEPS ... [PROGRAMS <target>...] [LAUNCHER <command>...])
#
# Declares a Google Benchmark program, which the target `bench` runs. The macro KIV_BENCH_DIR is the path of
# bench/. PROGRAMS and LAUNCHER are as for kiv_test.
function(kiv_benchmark name)
  if(NOT KIV_BUILD_BENCHMARKS OR NOT KIV_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPS;PROGRAMS;LAUNCHER")
  list(TRANSFORM arg_SOURCES PREPEND bench/)

  kiv_executable(${name} "${arg_SOURCES}" "${arg_DEPS};kiv_bench_support")
  target_include_directories(${name} PRIVATE src tests)
  target_compile_definitions(${name} PRIVATE KIV_BENCH_DIR="${CMAKE_CURRENT_SOURCE_DIR}/bench")

  # USES_TERMINAL also keeps two benchmarks from running at once.
  add_custom_target(run_${name} COMMAND ${arg_LAUNCHER} $<TARGET_FILE:${name}> USES_TERMINAL)
  add_dependencies(run_${name} ${name} ${arg_PROGRAMS})
  kiv_add_to_group(bench run_${name})
endfunction()

# kiv_fuzzer(<name> DEPS ...)
#
# Declares the libFuzzer harness fuzz/<name>.cpp. Other builds with tests compile it, so that it stays current.
function(kiv_fuzzer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS")
  if(KIV_BUILD_FUZZERS)
    kiv_executable(${name} fuzz/${name}.cpp "${arg_DEPS};-fsanitize=fuzzer")
    kiv_add_to_group(fuzzers ${name})
  elseif(KIV_BUILD_TESTS)
    add_library(${name} OBJECT fuzz/${name}.cpp)
    target_link_libraries(${name} PRIVATE ${arg_DEPS})
    target_compile_options(${name} PRIVATE -O0)
  else()
    return()
  endif()
  target_include_directories(${name} PRIVATE src tests)
endfunction()
