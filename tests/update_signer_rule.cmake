# The Windows build's configure-time rule on who signs the installer (cmake/UpdateSigner.cmake),
# one row per case. Run as "cmake -P update_signer_rule.cmake"; each row runs this script again
# in a cmake of its own, because a refusal ends the script it happens in.
cmake_minimum_required(VERSION 3.25)

if(DEFINED ROW_URL)
    list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/../cmake)
    include(UpdateSigner)
    drovik_check_update_signer("${ROW_URL}" "${ROW_SHA256}" hex)
    message(STATUS "signer hash: [${hex}]")
    return()
endif()

set(hash 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08)
set(hash_colons
    9F:86:D0:81:88:4C:7D:65:9A:2F:EA:A0:C5:5A:D0:15:A3:BF:4F:1B:2B:0B:82:2C:D1:5D:6C:15:B0:F0:0A:08)
set(ask_for_signer "Pass -DDROVIK_UPDATE_SIGNER_SHA256=")
set(malformed "DROVIK_UPDATE_SIGNER_SHA256 is not a SHA-256")

# Each row: name | service address | signer hash | expected ("pass" or a text that the refusal
# contains) | the normalised hash a passing row hands on.
set(rows
    "loopback without a signer|http://127.0.0.1:47800||pass|"
    "localhost without a signer|http://localhost:8080/||pass|"
    "IPv6 loopback without a signer|http://[::1]:47800||pass|"
    "https host without a signer|https://drovik.example||${ask_for_signer}|"
    "loopback-looking host name|http://127.0.0.1.drovik.example||${ask_for_signer}|"
    "user part naming loopback|https://localhost@drovik.example||${ask_for_signer}|"
    "https host with a signer|https://drovik.example|${hash}|pass|${hash}"
    "signer hash with colons|https://drovik.example:8443|${hash_colons}|pass|${hash}"
    "loopback with a signer|http://127.0.0.1:47800|${hash}|pass|${hash}"
    "hash one digit short|https://drovik.example|9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a0|${malformed}|"
    "hash not hex|https://drovik.example|zz86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08|${malformed}|"
    "malformed hash on loopback|http://127.0.0.1:47800|sha256:abc|${malformed}|")

set(failures "")
foreach(row IN LISTS rows)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 url)
    list(GET fields 2 sha256)
    list(GET fields 3 expected)
    list(GET fields 4 handed_on)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -DROW_URL=${url} -DROW_SHA256=${sha256}
                -P ${CMAKE_CURRENT_LIST_FILE}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    # CMake wraps long messages; the check reads them as one line.
    string(REGEX REPLACE "[ \n]+" " " errors "${errors}")
    if(expected STREQUAL "pass")
        if(NOT result EQUAL 0)
            list(APPEND failures "${name}: refused: ${errors}")
        elseif(NOT output MATCHES "signer hash: \\[${handed_on}\\]")
            list(APPEND failures "${name}: handed on ${output}")
        endif()
    elseif(result EQUAL 0)
        list(APPEND failures "${name}: passed, expected a refusal")
    else()
        string(FIND "${errors}" "${expected}" at)
        if(at LESS 0)
            list(APPEND failures "${name}: the refusal does not say \"${expected}\": ${errors}")
        endif()
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n" report)
    message(FATAL_ERROR "${report}")
endif()
list(LENGTH rows count)
message(STATUS "${count} rows as expected")
