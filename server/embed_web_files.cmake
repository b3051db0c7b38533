# Turns the web page's templates and style sheet (server/web/) into a C++ source, so that the installed server
# serves them with no data folder of its own. Writes WebFile(), declared in server/web_files.h.
# cmake -DOUTPUT=<web_files.cpp> -DFILES=<file;file...> -P embed_web_files.cmake

set(arrays "")
set(lookups "")
set(index 0)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  file(READ ${file} bytes HEX)
  string(LENGTH "${bytes}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(APPEND arrays "constexpr unsigned char File${index}[] = {${bytes}};\n")
  string(APPEND lookups "    if (name == \"${name}\") return {reinterpret_cast<const char*>(File${index}), ${size}};\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.new "// Made by server/embed_web_files.cmake from server/web/: edit those files, not this one.
#include \"server/web_files.h\"

#include <stdexcept>
#include <string>

namespace {
${arrays}}  // namespace

std::string_view WebFile(std::string_view name) {
${lookups}    throw std::logic_error(\"no web file \" + std::string(name));
}
")
# Left untouched when nothing changed, so that nothing is compiled again.
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
