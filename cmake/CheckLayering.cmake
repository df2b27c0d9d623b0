# Run as a test (cmake -DROOT=<source root> -P CheckLayering.cmake): the
# roles below the views include no widget header. Qt Widgets headers, and
# the headers of the roles that are widgets (document views, editors,
# dialogs, shell, shared widgets), may not appear in the model, the device,
# the loader, the writers (PDF and packages) or the saving road.
set(low_roles model device loader writer xps-export saving)
set(widget_headers
  QWidget QtWidgets QApplication QMainWindow QDialog QMenu QAction QMessageBox QScrollArea
  QTreeWidget QTableWidget QLabel QLineEdit QPlainTextEdit QTextEdit QAbstractButton QPushButton
  QComboBox QFileDialog QToolBar QStatusBar QGraphicsView)
set(widget_role_headers
  DocPage.h Document.h PageNeighbours.h ScrollArea.h QPDFTextWidget.h QPDFPlainTextEdit.h
  QBookmarksTree.h QAttachment.h AttachmentDelegates.h MainWindow.h QtColorComboBox.h QtFontComboBox.h)
set(faults "")
foreach(role IN LISTS low_roles)
  file(GLOB_RECURSE sources ${ROOT}/GUI/src/${role}/*.h ${ROOT}/GUI/src/${role}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      foreach(header IN LISTS widget_headers)
        if(line MATCHES "[<\"/]${header}[>\"]" OR line MATCHES "<${header}/")
          list(APPEND faults "${source}: ${line}")
        endif()
      endforeach()
      foreach(header IN LISTS widget_role_headers)
        if(line MATCHES "[\"/]${header}\"")
          list(APPEND faults "${source}: ${line}")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "widget headers below the views:\n${text}")
endif()
