# Who may sign the installer that the self-update starts. A build that talks to a service beyond
# this machine must name its publisher: with the system's CA bundle alone, anyone who controls the
# download address could start any program signed by any publicly trusted code-signing
# certificate. Loopback builds (the dev service, tests) may leave it open.
#
# The publisher is named by either
#   - DROVIK_UPDATE_SIGNER_SHA256: the SHA-256 of the signer's certificate, 64 hex digits (colons
#     between the bytes allowed, as openssl prints fingerprints), or
#   - DROVIK_UPDATE_CA: a CA file of that publisher alone, that is a path outside the system's
#     trust stores that, when it exists at configure time, holds at most
#     DROVIK_PUBLISHER_CA_MAXIMUM_CERTIFICATES certificates.

set(DROVIK_SYSTEM_TRUST_STORES
    /etc/ssl /etc/pki /etc/ca-certificates /usr/lib/ssl /usr/share/ca-certificates
    /usr/local/share/ca-certificates)
# A root and its intermediates; a public bundle holds over a hundred.
set(DROVIK_PUBLISHER_CA_MAXIMUM_CERTIFICATES 4)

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

# Empty when the file may stand for one publisher; otherwise why it may not.
function(drovik_publisher_ca_refusal ca_file out)
    set(refusal "")
    if(ca_file STREQUAL "")
        set(refusal "no CA file is named")
    else()
        get_filename_component(resolved "${ca_file}" REALPATH)
        foreach(store IN LISTS DROVIK_SYSTEM_TRUST_STORES)
            foreach(path IN ITEMS "${ca_file}" "${resolved}")
                string(FIND "${path}/" "${store}/" at)
                if(at EQUAL 0)
                    set(refusal "${path} lies in the system trust store ${store}")
                endif()
            endforeach()
        endforeach()
        if(refusal STREQUAL "" AND EXISTS "${resolved}" AND NOT IS_DIRECTORY "${resolved}")
            file(STRINGS "${resolved}" begins REGEX "-----BEGIN CERTIFICATE-----")
            list(LENGTH begins count)
            if(count GREATER DROVIK_PUBLISHER_CA_MAXIMUM_CERTIFICATES)
                set(refusal "${ca_file} holds ${count} certificates, more than the \
${DROVIK_PUBLISHER_CA_MAXIMUM_CERTIFICATES} of one publisher's CA file")
            endif()
        endif()
    endif()
    set(${out} "${refusal}" PARENT_SCOPE)
endfunction()

# Stops the configure when the settings do not name who signs the installer, and sets
# <out_sha256> to the signer hash as lower-case hex without colons (empty when none is given).
function(drovik_check_update_signer base_url ca_file signer_sha256 out_sha256)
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
        drovik_publisher_ca_refusal("${ca_file}" refusal)
        if(NOT refusal STREQUAL "")
            message(FATAL_ERROR "DROVIK_BASE_URL ${base_url} is not a loopback address, so the "
                "build must name who signs its installers; DROVIK_UPDATE_CA does not (${refusal}). "
                "Pass -DDROVIK_UPDATE_SIGNER_SHA256=<SHA-256 of the signer's certificate, 64 hex "
                "digits> or -DDROVIK_UPDATE_CA=<a CA file of that publisher alone, outside the "
                "system trust stores>.")
        endif()
    endif()
    set(${out_sha256} "${sha256}" PARENT_SCOPE)
endfunction()
