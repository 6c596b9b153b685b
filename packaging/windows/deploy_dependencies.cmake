# Install-time: copies every DLL that the given executables and libraries load, found in
# DROVIK_DLL_DIRS, into CMAKE_INSTALL_PREFIX. The input variables are set by the install code of
# packaging/windows/CMakeLists.txt: DROVIK_DEPLOY_EXECUTABLES, DROVIK_DEPLOY_LIBRARIES,
# DROVIK_DLL_DIRS. Then strips the symbols and debug sections from everything in the folder, the
# client's own files included: Windows loads none of them, and they are most of the download.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND x86_64-w64-mingw32-objdump)

# CMake looks a PE import up by its lower-case name, which a case-sensitive file system does not
# find for Qt6Core.dll and the like; those come back unresolved and are matched here by hand, and
# their own imports are looked up in the next round.
set(dlls_by_lower_name "")
foreach(folder IN LISTS DROVIK_DLL_DIRS)
    file(GLOB present "${folder}/*.dll")
    foreach(dll IN LISTS present)
        get_filename_component(name "${dll}" NAME)
        string(TOLOWER "${name}" lower)
        list(APPEND dlls_by_lower_name "${lower}=${dll}")
    endforeach()
endforeach()

set(deployed "")
set(executables ${DROVIK_DEPLOY_EXECUTABLES})
set(libraries ${DROVIK_DEPLOY_LIBRARIES})
while(executables OR libraries)
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES ${executables}
        LIBRARIES ${libraries}
        RESOLVED_DEPENDENCIES_VAR resolved
        UNRESOLVED_DEPENDENCIES_VAR unresolved
        DIRECTORIES ${DROVIK_DLL_DIRS}
        PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-")
    set(executables "")
    set(libraries "")
    foreach(name IN LISTS unresolved)
        string(TOLOWER "${name}" lower)
        foreach(entry IN LISTS dlls_by_lower_name)
            if(entry MATCHES "^${lower}=(.*)$")
                list(APPEND resolved "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        # Whatever is in none of the folders is Windows' own (kernel32.dll and the like).
    endforeach()
    foreach(dll IN LISTS resolved)
        if(NOT dll IN_LIST deployed)
            list(APPEND deployed "${dll}")
            list(APPEND libraries "${dll}")
        endif()
    endforeach()
endwhile()
list(SORT deployed)
file(INSTALL ${deployed} DESTINATION "${CMAKE_INSTALL_PREFIX}")

find_program(drovik_strip x86_64-w64-mingw32-strip REQUIRED)
file(GLOB_RECURSE binaries "${CMAKE_INSTALL_PREFIX}/*.dll" "${CMAKE_INSTALL_PREFIX}/*.exe")
foreach(binary IN LISTS binaries)
    execute_process(COMMAND "${drovik_strip}" --strip-unneeded "${binary}"
        RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
        message(FATAL_ERROR "cannot strip ${binary}")
    endif()
endforeach()
cmake_policy(POP)
