# norvix_module(NAME target [EXECUTABLE] [SOURCES_DIR folder...] [SOURCES file...]
#               [DEPENDS target...] [PRIVATE_DEPENDS target...])
#
# One library (or, with EXECUTABLE, one program) of the layers: the .cpp and .h files of each
# SOURCES_DIR (not of its subfolders, which are modules of their own) and any SOURCES. DEPENDS are
# linked publicly, PRIVATE_DEPENDS privately (libraries of the system whose headers the module's
# own headers do not show).
#
# The link graph is also the rule for includes: a module may include the headers of its own
# folders and of the modules it links, directly or through them, and nothing else of src/. Since
# all of src/ is one include root, the compiler would accept any include; so every module checks
# its sources before it is compiled (cmake/CheckIncludes.cmake), and an include that goes up or
# sideways fails the build, naming the file, the include and the modules concerned. The checks
# read their rules from files that norvix_write_include_rules() writes once every module is declared.
include_guard(GLOBAL)

function(norvix_module)
  cmake_parse_arguments(ARG "EXECUTABLE" "NAME" "SOURCES_DIR;SOURCES;DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  set(sources ${ARG_SOURCES})
  set(folders)
  foreach(dir IN LISTS ARG_SOURCES_DIR)
    get_filename_component(dir "${dir}" ABSOLUTE)
    file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    if(NOT found)
      message(FATAL_ERROR "norvix_module(${ARG_NAME}): no sources in ${dir}")
    endif()
    list(APPEND sources ${found})
    list(APPEND folders "${dir}")
  endforeach()

  if(ARG_EXECUTABLE)
    add_executable(${ARG_NAME} ${sources})
    set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
  else()
    add_library(${ARG_NAME} STATIC ${sources})
    target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()

  set_property(GLOBAL APPEND PROPERTY NORVIX_MODULES ${ARG_NAME})
  set_property(GLOBAL PROPERTY NORVIX_MODULE_${ARG_NAME}_FOLDERS ${folders})
  norvix_check_includes(${ARG_NAME} "${sources}")
endfunction()

# norvix_check_includes(target sources): before `target` compiles, its sources are checked
# against the modules it links (a test's, for example). The stamp of the check is one of the
# target's sources, so the rule is made in the target's own folder.
function(norvix_check_includes target sources)
  set(absolute)
  foreach(file IN LISTS sources)
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND absolute "${file}")
  endforeach()
  set(rule "${CMAKE_BINARY_DIR}/include-rules/${target}.cmake")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked")
  set(script "${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DRULE=${rule}" "-DSTAMP=${stamp}" -P "${script}"
    DEPENDS "${script}" "${rule}" ${absolute}
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${stamp}")
  set_property(GLOBAL APPEND PROPERTY NORVIX_CHECKED_TARGETS ${target})
  set_property(GLOBAL PROPERTY NORVIX_CHECKED_${target}_SOURCES ${absolute})
endfunction()

# The modules that `target` may use: those it links, directly or through other targets of the
# build (its own module included). Imported targets (Qt, zlib) are no part of the layers.
function(norvix_module_reach target out)
  get_property(modules GLOBAL PROPERTY NORVIX_MODULES)
  set(seen ${target})
  set(pending ${target})
  set(reach)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST modules)
      list(APPEND reach ${current})
    endif()
    get_target_property(links ${current} LINK_LIBRARIES)
    foreach(link IN LISTS links)
      if(link MATCHES "^\\$<LINK_ONLY:(.*)>$")
        set(link "${CMAKE_MATCH_1}")
      endif()
      if(NOT TARGET "${link}" OR link IN_LIST seen)
        continue()
      endif()
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported)
        list(APPEND seen ${link})
        list(APPEND pending ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# Writes the include rule of every checked target: the modules it reaches and which folder is
# whose. Runs once every target is declared, at the end of the top-level CMakeLists.txt.
function(norvix_write_include_rules)
  get_property(modules GLOBAL PROPERTY NORVIX_MODULES)
  set(owners)
  foreach(module IN LISTS modules)
    get_property(folders GLOBAL PROPERTY NORVIX_MODULE_${module}_FOLDERS)
    foreach(folder IN LISTS folders)
      list(APPEND owners "${folder}=${module}")
    endforeach()
  endforeach()
  get_property(targets GLOBAL PROPERTY NORVIX_CHECKED_TARGETS)
  foreach(target IN LISTS targets)
    norvix_module_reach(${target} reach)
    get_property(sources GLOBAL PROPERTY NORVIX_CHECKED_${target}_SOURCES)
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/include-rules/${target}.cmake" CONTENT
"set(module \"${target}\")
set(reach \"${reach}\")
set(owners \"${owners}\")
set(include_root \"${PROJECT_SOURCE_DIR}/src\")
set(sources \"${sources}\")
")
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL norvix_write_include_rules)
