# Turns a JPEG file into a C++ byte array, written only when its content changes.
# Call: embed_picture(<jpeg> <output.cpp> <symbol>)
function(embed_picture jpeg out symbol)
  file(READ ${jpeg} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Short lines keep compiler diagnostics and diffs of the generated file readable.
  string(REGEX REPLACE "((0x..,){24})" "\\1\n  " bytes "${bytes}")
  file(WRITE ${out}.new
    "// Generated at configure time from ${jpeg}; do not edit.\n"
    "#include <cstddef>\n"
    "extern const unsigned char ${symbol}[];\n"
    "extern const std::size_t ${symbol}_size;\n"
    "const unsigned char ${symbol}[] = {\n  ${bytes}\n};\n"
    "const std::size_t ${symbol}_size = ${size};\n")
  configure_file(${out}.new ${out} COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${jpeg})
endfunction()
