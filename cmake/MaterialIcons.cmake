# Embeds the Debian "Material Icons" font into a target's resources (":/fonts/MaterialIcons.ttf"),
# beside the same family's Outlined style kept in third_party/ (":/fonts/MaterialIconsOutlined.ttf",
# same code points), and generates material_icon_codepoints.h with the code points of the named
# glyphs, read from the code point list that ships with the Debian font, so the numbers always
# match the embedded files. Each embedded font holds only the named glyphs (outlines and hinting
# unchanged): the whole fonts, about 530 KB, were copied into memory and parsed at start-up for
# the dozen glyphs the client draws.
set(DROVIK_MATERIAL_ICONS_DIR "/usr/share/fonts/truetype/material-design-icons-iconfont")
set(DROVIK_MATERIAL_ICONS_LIST_DIR "/usr/share/fonts-material-design-icons-iconfont/scss")

find_file(DROVIK_MATERIAL_ICONS_TTF MaterialIcons-Regular.ttf
    PATHS ${DROVIK_MATERIAL_ICONS_DIR} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(DROVIK_MATERIAL_ICONS_OUTLINED
    ${PROJECT_SOURCE_DIR}/third_party/material-icons-outlined/material-icons-outlined.woff)
find_file(DROVIK_MATERIAL_ICONS_CODEPOINTS _variables.scss
    PATHS ${DROVIK_MATERIAL_ICONS_LIST_DIR} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
include(FontSubset)

function(drovik_embed_material_icons target)
    cmake_parse_arguments(ARG "" "" "GLYPHS" ${ARGN})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        ${DROVIK_MATERIAL_ICONS_CODEPOINTS})

    set(constants "")
    set(unicodes "")
    foreach(name IN LISTS ARG_GLYPHS)
        file(STRINGS ${DROVIK_MATERIAL_ICONS_CODEPOINTS} line
            REGEX "^[ \t]*\"${name}\": [0-9a-fA-F]+,?$")
        if(NOT line MATCHES ": ([0-9a-fA-F]+)")
            message(FATAL_ERROR "Material Icons: no glyph named ${name}")
        endif()
        string(APPEND constants "inline constexpr char32_t ${name} = 0x${CMAKE_MATCH_1};\n")
        list(APPEND unicodes "U+${CMAKE_MATCH_1}")
    endforeach()
    list(JOIN unicodes "," unicodes)

    set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
    file(CONFIGURE OUTPUT ${generated}/material_icon_codepoints.h CONTENT
"#pragma once\n\n// Generated from ${DROVIK_MATERIAL_ICONS_CODEPOINTS}.\nnamespace MaterialIconCodepoints {\n${constants}} // namespace MaterialIconCodepoints\n")
    target_include_directories(${target} PUBLIC ${generated})

    set(filled ${generated}/MaterialIcons.ttf)
    set(outlined ${generated}/MaterialIconsOutlined.ttf)
    # Each gets a family name of its own: Debian's installed "Material Icons" (a whole woff2,
    # decompressed into memory on first use) would otherwise be drawn instead.
    drovik_font_subset(${filled} ${DROVIK_MATERIAL_ICONS_TTF} "Drovik Material Icons" ${unicodes}
        ${DROVIK_MATERIAL_ICONS_CODEPOINTS})
    drovik_font_subset(${outlined} ${DROVIK_MATERIAL_ICONS_OUTLINED}
        "Drovik Material Icons Outlined" ${unicodes} ${DROVIK_MATERIAL_ICONS_CODEPOINTS})
    qt_add_resources(${target} drovik_material_icons PREFIX /fonts BASE ${generated}
        FILES ${filled} ${outlined} OPTIONS ${DROVIK_RCC_OPTIONS})
endfunction()
