# Run at build time: compiles help.chm, copies it and the HTML pages beside the
# program, and writes the header with the file's MD5 digest.
#   CHMCMD SOURCE_DIR WORK_DIR OUT_CHM OUT_HTML OUT_HEADER INSTALLED_DIR
foreach(v CHMCMD SOURCE_DIR WORK_DIR OUT_CHM OUT_HTML OUT_HEADER INSTALLED_DIR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "BuildHelp.cmake needs -D ${v}=...")
  endif()
endforeach()

# chmcmd reads the project's files relative to the project file and writes
# beside it, so it works on a copy of the sources.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(GLOB entries RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
foreach(e IN LISTS entries)
  if(NOT e MATCHES "^(CMakeLists\\.txt|BuildHelp\\.cmake)$")
    file(COPY ${SOURCE_DIR}/${e} DESTINATION ${WORK_DIR})
  endif()
endforeach()

# chmcmd ends with 0 even when it finds no project, and only warns about a
# page that is listed but missing: success is a new file and no warning. Its
# link scan takes pages of the same name in the two language folders for one,
# so it is off; the help test checks every link instead.
execute_process(
  COMMAND ${CHMCMD} --no-html-scan help.hhp
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK_DIR}/help.chm OR out MATCHES "Warning|Error"
   OR err MATCHES "Warning|Error|exception")
  message(FATAL_ERROR "chmcmd could not compile the help (exit ${rc}):\n${out}\n${err}")
endif()

file(COPY_FILE ${WORK_DIR}/help.chm ${OUT_CHM})

file(REMOVE_RECURSE ${OUT_HTML})
file(MAKE_DIRECTORY ${OUT_HTML})
file(GLOB pages RELATIVE ${WORK_DIR} ${WORK_DIR}/*.html ${WORK_DIR}/*.css)
foreach(p IN LISTS pages)
  file(COPY ${WORK_DIR}/${p} DESTINATION ${OUT_HTML})
endforeach()
foreach(d ru en images)
  if(IS_DIRECTORY ${WORK_DIR}/${d})
    file(COPY ${WORK_DIR}/${d} DESTINATION ${OUT_HTML})
  endif()
endforeach()

file(MD5 ${OUT_CHM} digest)
string(TOUPPER ${digest} digest)

# Every file of the HTML copy with its digest: the program opens those pages
# only while each file is the one built here.
file(GLOB_RECURSE html_files RELATIVE ${OUT_HTML} ${OUT_HTML}/*)
list(SORT html_files)
set(html_table "")
foreach(f IN LISTS html_files)
  if(f MATCHES "[\"\\\\]")
    message(FATAL_ERROR "The help page name ${f} cannot be written into the program")
  endif()
  file(MD5 ${OUT_HTML}/${f} d)
  string(TOUPPER ${d} d)
  string(APPEND html_table "    {\"${f}\", \"${d}\"},\n")
endforeach()
get_filename_component(header_dir ${OUT_HEADER} DIRECTORY)
file(MAKE_DIRECTORY ${header_dir})
file(WRITE ${OUT_HEADER}
"#pragma once
// Written by the build from the help file it compiled; do not edit.
namespace pixolt::helpbuild {
// MD5 of the help.chm built with this program, upper-case hexadecimal.
inline constexpr char kExpectedDigest[] = \"${digest}\";
// Where an installed copy keeps help.chm and its HTML pages.
inline constexpr char kInstalledDir[] = \"${INSTALLED_DIR}\";
struct HtmlFileDigest {
    const char* path; // inside the HTML folder, with forward slashes
    const char* md5;  // upper-case hexadecimal
};
// Every file of the HTML copy of the help built with this program.
inline constexpr HtmlFileDigest kHtmlDigests[] = {
${html_table}};
} // namespace pixolt::helpbuild
")
message(STATUS "help.chm MD5 ${digest}")
