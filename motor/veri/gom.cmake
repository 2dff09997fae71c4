# Writes a C++ source that carries a data file as a string constant, so the
# program never has to find the file on disk at run time.
#   cmake -DGIRDI=file.json -DCIKTI=out.cpp -DSEMBOL=name -P gom.cmake
file(READ "${GIRDI}" ICERIK HEX)
string(LENGTH "${ICERIK}" UZUNLUK)
math(EXPR BAYT "${UZUNLUK} / 2")
# 32 bytes per line, then every byte as a hex escape.
string(REPEAT "[0-9a-f]" 64 SATIR)
string(REGEX REPLACE "(${SATIR})" "\\1\n" ICERIK "${ICERIK}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" ICERIK "${ICERIK}")
string(REGEX REPLACE "([^\n]+)" "\"\\1\"" ICERIK "${ICERIK}")
file(WRITE "${CIKTI}.tmp"
"// Generated from ${GIRDI}; do not edit.\n#include <cstddef>\n#include <string_view>\nnamespace motor {\nextern const std::string_view ${SEMBOL};\nstatic const char veri[] =\n\"\"\n${ICERIK}\"\";\nconst std::string_view ${SEMBOL}(veri, ${BAYT});\n}\n")
file(RENAME "${CIKTI}.tmp" "${CIKTI}")
