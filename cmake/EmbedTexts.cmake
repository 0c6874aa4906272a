# Text files compiled into a program as character data, so that each text is kept once, as a
# file of the repository, and the program prints it without reading anything at run time.
#
# Included from a CMakeLists.txt, this file defines
#
#   zv_embed_texts(<target> HEADER <header> NAMESPACE <namespace> TEXTS <function> <file> ...)
#
# which adds to <target> a source, generated at build time, that defines for each pair
# `std::string_view <namespace>::<function>()` answering the bytes of <file> without the line
# feed that ends its last line. <header>, relative to the include root, declares the functions.
# The source is written again whenever one of the files or this script changes.
#
# Run with `cmake -P`, this file writes that source; zv_embed_texts sets up the command.

if(CMAKE_SCRIPT_MODE_FILE)
  # Arguments: OUTPUT, HEADER, NAMESPACE and TEXTS, the function-file pairs joined by '|' (a ';'
  # would split the list on the command line).
  string(REPLACE "|" ";" texts "${TEXTS}")
  list(LENGTH texts count)

  string(REPEAT "." 64 sixtyFourDigits)
  set(code "// Written by cmake/EmbedTexts.cmake from the text files named below; edit those, not this.\n")
  string(APPEND code "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\n")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET texts ${i} function)
    list(GET texts ${j} path)
    file(READ "${path}" hex HEX)
    # A text file's final line feed ends its last line; it is not part of the text.
    string(REGEX REPLACE "0a$" "" hex "${hex}")
    # Every byte as a hexadecimal escape, 32 bytes to a line of adjacent literals. An escape
    # ends at the next backslash, so no byte runs into the next.
    string(REGEX REPLACE "(${sixtyFourDigits})" "\\1\"\n    \"" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" hex "${hex}")
    cmake_path(GET path FILENAME name)
    string(APPEND code "\n// ${name}\nstd::string_view ${function}() {\n"
                       "  static constexpr char text[] =\n    \"${hex}\";\n"
                       "  return {text, sizeof text - 1};\n}\n")
  endforeach()
  string(APPEND code "\n}  // namespace ${NAMESPACE}\n")
  file(WRITE "${OUTPUT}" "${code}")
  return()
endif()

set(ZV_EMBED_TEXTS_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

function(zv_embed_texts target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HEADER;NAMESPACE" "TEXTS")
  list(LENGTH arg_TEXTS count)
  math(EXPR odd "${count} % 2")
  if(count EQUAL 0 OR odd)
    message(FATAL_ERROR "zv_embed_texts: TEXTS must be pairs of a function name and a file")
  endif()
  set(files)
  set(pairs)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET arg_TEXTS ${i} function)
    list(GET arg_TEXTS ${j} path)
    cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND files "${path}")
    list(APPEND pairs "${function}" "${path}")
  endforeach()
  list(JOIN pairs "|" joined)
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_embedded_texts.cpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${output}" "-DHEADER=${arg_HEADER}"
            "-DNAMESPACE=${arg_NAMESPACE}" "-DTEXTS=${joined}" -P "${ZV_EMBED_TEXTS_SCRIPT}"
    DEPENDS ${files} "${ZV_EMBED_TEXTS_SCRIPT}"
    COMMENT "Embedding the texts of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
endfunction()
