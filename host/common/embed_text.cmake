# cmake -DIN=FILE -DOUT=SOURCE -DNAME=host::NAME -P embed_text.cmake: FILE's text as a
# std::string_view in SOURCE, in a raw string whose delimiter the text cannot end early.
file(READ ${IN} text)
string(FIND "${text}" ")velq_embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} holds the raw string's delimiter")
endif()
file(WRITE ${OUT}.new "// Made by host/common/embed_text.cmake from ${IN}; not edited by hand.\n"
                      "#include <string_view>\n\nnamespace host {\nextern const std::string_view ${NAME};\n"
                      "const std::string_view ${NAME} = R\"velq_embedded(${text})velq_embedded\";\n}\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
