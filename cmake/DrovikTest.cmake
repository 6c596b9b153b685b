# drovik_add_test(NAME name LINK core|ui|devservice...
#                 [SOURCES file...] [INCLUDES folder...] [LIBRARIES target...]
#                 [DEFINITIONS name=value...] [DEPENDS target...] [WRAPPER program]
#                 [ENVIRONMENT name=value...])
#
# One Qt Test executable, <name>.cpp in the calling folder plus SOURCES, registered with CTest.
# LINK names what it builds against: core, the flows' support (a scripted service, stores, a
# platform double) on Qt Core and Network; ui, the widget tests' support on top of that and the
# whole client; devservice, the dev service's library alone. WRAPPER is a program that sets the
# test's world up (a session bus, a keyring) and then runs the test given as its arguments.
# Without ENVIRONMENT a test runs offscreen on a 1920x1080 screen. Each may take five minutes.
#
# A name in DROVIK_LINUX_ONLY_TESTS (name, reason pairs) is left out of a Windows build. There
# CTest runs each test under Wine (the toolchain's CMAKE_CROSSCOMPILING_EMULATOR), behind the
# wrapper when there is one.
set(DROVIK_OFFSCREEN_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/offscreen_1920x1080.json"
    QT_QUICK_BACKEND=software LANG=C.UTF-8)

function(drovik_add_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;WRAPPER"
        "LINK;SOURCES;INCLUDES;LIBRARIES;DEFINITIONS;DEPENDS;ENVIRONMENT")
    if(NOT arg_NAME OR NOT arg_LINK OR arg_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "drovik_add_test(NAME name LINK core|ui|devservice ...): "
            "got ${ARGV}")
    endif()
    if(WIN32 AND arg_NAME IN_LIST DROVIK_LINUX_ONLY_TESTS)
        return()
    endif()

    add_executable(${arg_NAME} ${arg_NAME}.cpp ${arg_SOURCES})
    foreach(level ${arg_LINK})
        if(level STREQUAL "core")
            target_link_libraries(${arg_NAME} PRIVATE drovik_core_test_support)
        elseif(level STREQUAL "ui")
            target_link_libraries(${arg_NAME} PRIVATE drovik_test_support)
        elseif(level STREQUAL "devservice")
            target_link_libraries(${arg_NAME} PRIVATE drovik_devservice Qt6::Test)
        else()
            message(FATAL_ERROR "${arg_NAME}: LINK takes core, ui or devservice, not ${level}")
        endif()
    endforeach()
    target_link_libraries(${arg_NAME} PRIVATE ${arg_LIBRARIES})
    target_include_directories(${arg_NAME} PRIVATE ${arg_INCLUDES})
    target_compile_definitions(${arg_NAME} PRIVATE ${arg_DEFINITIONS})
    if(arg_DEPENDS)
        add_dependencies(${arg_NAME} ${arg_DEPENDS})
    endif()

    if(arg_WRAPPER)
        add_test(NAME ${arg_NAME} COMMAND ${arg_WRAPPER} ${CMAKE_CROSSCOMPILING_EMULATOR}
            $<TARGET_FILE:${arg_NAME}>)
    else()
        add_test(NAME ${arg_NAME} COMMAND ${arg_NAME})
    endif()
    if(NOT arg_ENVIRONMENT)
        set(arg_ENVIRONMENT ${DROVIK_OFFSCREEN_ENVIRONMENT})
    endif()
    set_tests_properties(${arg_NAME} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}" TIMEOUT 300)
endfunction()
