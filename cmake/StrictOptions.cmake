# One place for the options every target of this project compiles with: all warnings (errors when
# DROVIK_WERROR is on, as CI builds), and Qt's strictness macros, which turn silent conversions
# between bytes, text and addresses into compile errors. Only our own targets link it: the
# libraries' headers are system headers, whose warnings are not ours to fix.
option(DROVIK_WERROR "Treat compiler warnings as errors (CI turns this on)" OFF)

add_library(drovik_strict INTERFACE)
target_compile_options(drovik_strict INTERFACE -Wall -Wextra
    -Wshadow -Wold-style-cast -Wconversion -Wsign-conversion -Wnon-virtual-dtor
    -Woverloaded-virtual $<$<BOOL:${DROVIK_WERROR}>:-Werror>)
target_compile_definitions(drovik_strict INTERFACE
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_CAST_TO_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH)
