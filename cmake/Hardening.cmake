# Hardening of the shipped binaries: position-independent executables everywhere (the default of
# the distribution's compiler anyway), and for Release builds, which are what gets packaged, a
# strong stack protector, checked libc calls and a read-only relocation table resolved at start.
# Sanitizer and fuzzing builds keep their own instrumentation and get none of the Release flags.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

if(WIN32)
    # A PE image: address-space randomisation (high-entropy, 64-bit) and no execution of data.
    # MinGW-w64's stack protector and checked calls need libssp, which its runtime lacks.
    add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va)
elseif(NOT DROVIK_SANITIZE AND NOT DROVIK_FUZZ)
    set(release "$<CONFIG:Release>")
    add_compile_options(
        "$<${release}:-fstack-protector-strong>"
        "$<${release}:-U_FORTIFY_SOURCE>"
        "$<${release}:-D_FORTIFY_SOURCE=2>")
    add_link_options("$<${release}:LINKER:-z,relro>" "$<${release}:LINKER:-z,now>")
    unset(release)
endif()
