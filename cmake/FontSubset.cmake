# drovik_font_subset(OUTPUT SOURCE FAMILY UNICODES [DEPENDS...]): builds OUTPUT from the font
# SOURCE, cut down to the code points UNICODES ("U+1F3E0,U+FE0F,...") by fonttools' pyftsubset (outlines, bitmaps
# and hinting unchanged) and given the family name FAMILY. An embedded font that kept its
# installed twin's family name would not be the one a QFont of that name gets: Qt's font database
# may pick the installed file instead. Further arguments are files the code points come from.
find_program(DROVIK_PYFTSUBSET pyftsubset REQUIRED)
# The renaming script runs on the interpreter that has fontTools: the one pyftsubset names.
file(STRINGS ${DROVIK_PYFTSUBSET} DROVIK_FONTTOOLS_SHEBANG LIMIT_COUNT 1)
string(REGEX REPLACE "^#! *" "" DROVIK_FONTTOOLS_PYTHON "${DROVIK_FONTTOOLS_SHEBANG}")
separate_arguments(DROVIK_FONTTOOLS_PYTHON)

function(drovik_font_subset output source family unicodes)
    get_filename_component(name ${output} NAME)
    add_custom_command(OUTPUT ${output}
        COMMAND ${DROVIK_PYFTSUBSET} ${source} --unicodes=${unicodes}
            --output-file=${output}.unnamed
        COMMAND ${DROVIK_FONTTOOLS_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/name_font_family.py
            ${output}.unnamed ${output} ${family}
        DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/name_font_family.py ${ARGN}
        COMMENT "${name}: the glyphs the client draws from ${source}" VERBATIM)
    set_source_files_properties(${output} PROPERTIES GENERATED TRUE)
endfunction()
