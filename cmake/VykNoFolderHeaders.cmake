# Run by the build (cmake -P): fails when a file in FILES_LIST includes a
# header of one of the FOLDERS, folders of a higher layer (a dialog may not
# include the main window's headers, nor a shared control those of the window
# or the dialogs). On success the STAMP file is written.
#
#   -DFILES_LIST=<file with one source path a line>
#   -DFOLDERS=<the refused folders, separated by ",">
#   -DLIBRARY=<target name, for the message>
#   -DSTAMP=<file to touch>
file(STRINGS "${FILES_LIST}" files)
string(REPLACE "," ";" FOLDERS "${FOLDERS}")
list(JOIN FOLDERS "|" alternatives)
set(found)
foreach(f IN LISTS files)
  if(NOT EXISTS "${f}")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
    # Also a path that climbs there ("../window/...").
    if(header MATCHES "^(\\.\\./)*(${alternatives})/")
      list(APPEND found "${f}: #include \"${header}\"")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " found)
  list(JOIN FOLDERS "/, " shown)
  message(FATAL_ERROR "${LIBRARY} may not include a header of ${shown}/, but these files do:\n  ${found}\n"
    "Move what both sides share one layer down (controls/), or give the file what it needs as plain values "
    "or a small interface declared in its own header, which the higher layer fills or implements.")
endif()
file(TOUCH "${STAMP}")
