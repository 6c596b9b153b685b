# Who may sign the installer that the Windows client's self-update starts. A build that talks to a
# service beyond this machine must pin its publisher: Windows' own trust alone would accept any
# program signed by any publicly trusted code-signing certificate, so anyone who controls the
# download address could start one. Loopback builds (the dev service, tests) may leave it open.
#
# The publisher is named by DROVIK_UPDATE_SIGNER_SHA256: the SHA-256 of the signer's certificate,
# 64 hex digits (colons between the bytes allowed, as openssl prints fingerprints).

# Whether the URL's host is this machine: localhost, 127.0.0.0/8 or ::1.
function(drovik_url_is_loopback url out)
    set(loopback FALSE)
    if(url MATCHES "^[A-Za-z][A-Za-z0-9+.-]*://([^/?#]*)")
        string(REGEX REPLACE "^.*@" "" host "${CMAKE_MATCH_1}")
        if(host MATCHES "^\\[([^]]*)\\]")
            set(host "${CMAKE_MATCH_1}")
        else()
            string(REGEX REPLACE ":[0-9]*$" "" host "${host}")
        endif()
        string(TOLOWER "${host}" host)
        if(host STREQUAL "localhost" OR host STREQUAL "::1" OR host STREQUAL "0:0:0:0:0:0:0:1"
           OR host MATCHES "^127\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
            set(loopback TRUE)
        endif()
    endif()
    set(${out} ${loopback} PARENT_SCOPE)
endfunction()

# Stops the configure when the settings do not name who signs the installer, and sets
# <out_sha256> to the signer hash as lower-case hex without colons (empty when none is given).
function(drovik_check_update_signer base_url signer_sha256 out_sha256)
    set(sha256 "")
    if(NOT signer_sha256 STREQUAL "")
        string(REPLACE ":" "" sha256 "${signer_sha256}")
        string(TOLOWER "${sha256}" sha256)
        string(LENGTH "${sha256}" length)
        if(NOT length EQUAL 64 OR NOT sha256 MATCHES "^[0-9a-f]+$")
            message(FATAL_ERROR "DROVIK_UPDATE_SIGNER_SHA256 is not a SHA-256: expected 64 hex "
                "digits (colons between the bytes allowed), got \"${signer_sha256}\".")
        endif()
    endif()

    drovik_url_is_loopback("${base_url}" loopback)
    if(NOT loopback AND sha256 STREQUAL "")
        message(FATAL_ERROR "DROVIK_BASE_URL ${base_url} is not a loopback address, so the "
            "Windows build must pin who signs its installers. Pass "
            "-DDROVIK_UPDATE_SIGNER_SHA256=<SHA-256 of the signer's certificate, 64 hex digits>.")
    endif()
    set(${out_sha256} "${sha256}" PARENT_SCOPE)
endfunction()
