# Run by the build (cmake -P): fails when a file in FILES_LIST includes a Qt
# Widgets header, either by its module path (<QtWidgets/QLabel>, <QtWidgets>)
# or by the bare class header (<QLabel>, <QWidget>, <QApplication>...). A
# bare header counts as a widget header when Qt Widgets installs a file of
# that name in WIDGETS_DIR. A header of window/, dialogs/ or controls/ counts
# too: it brings the widgets in with it. On success the STAMP file is written.
#
#   -DFILES_LIST=<file with one source path a line>
#   -DWIDGETS_DIR=<the QtWidgets include folder>
#   -DLIBRARY=<target name, for the message>
#   -DSTAMP=<file to touch>
file(STRINGS "${FILES_LIST}" files)
set(found)
foreach(f IN LISTS files)
  if(NOT EXISTS "${f}")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]+[>\"]")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*$" "\\1" header "${line}")
    if(header MATCHES "^QtWidgets(/|$)" OR header MATCHES "^(window|dialogs|controls)/"
       OR (header MATCHES "^Q[A-Za-z0-9]+$" AND EXISTS "${WIDGETS_DIR}/${header}"))
      list(APPEND found "${f}: #include <${header}>")
    endif()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "${LIBRARY} is built without Qt Widgets, but these files include a widget header:\n  ${found}\n"
    "Move the widget-facing code to window/ (or dialogs/), or keep the widget step out of this file.")
endif()
file(TOUCH "${STAMP}")
