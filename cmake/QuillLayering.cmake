# The layering as tests (included last, when every target exists).
#
# layering_<target>_links_no_widgets for the roles below the views and for the
# headless programs: a library's link closure (its own and its interface
# links, followed through every target they name) must not reach Qt Widgets;
# a program is asked with ldd. A role's closure is taken when the tree is
# configured, so the test reports what the CMake files say at that time.
#
# class_members_in_their_role: no class's members are defined in a source
# file of another role (cmake/CheckMemberHomes.cmake).
#
# views_and_window_keep_state_private: DocPage, Document and MainWindow have
# at most 15 public mutable data members together, public bases included
# (cmake/CheckPublicData.cmake).

# The chain of targets from `target` to Qt6::Widgets ("a -> b -> Qt6::Widgets"),
# empty when there is none.
function(quill_widget_route target out)
  set_property(GLOBAL PROPERTY quill_seen "")
  _quill_widget_route(${target} "${target}" route)
  set(${out} "${route}" PARENT_SCOPE)
endfunction()

function(_quill_widget_route target chain out)
  set(${out} "" PARENT_SCOPE)
  if(target STREQUAL "Qt6::Widgets" OR target STREQUAL "Qt::Widgets")
    set(${out} "${chain}" PARENT_SCOPE)
    return()
  endif()
  if(NOT TARGET ${target})
    return()
  endif()
  get_property(seen GLOBAL PROPERTY quill_seen)
  if(target IN_LIST seen)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY quill_seen ${target})
  get_target_property(type ${target} TYPE)
  set(links "")
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND links ${interface})
  endif()
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND links ${own})
    endif()
  endif()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(link MATCHES "^\\$<")
      continue()
    endif()
    _quill_widget_route(${link} "${chain} -> ${link}" route)
    if(route)
      set(${out} "${route}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(quill_check_no_widgets target)
  if(NOT TARGET ${target})
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    add_test(NAME layering_${target}_links_no_widgets
             COMMAND sh -c "ldd \"$1\" >/dev/null && ! ldd \"$1\" | grep 'libQt6Widgets'" sh
                     "$<TARGET_FILE:${target}>")
    return()
  endif()
  quill_widget_route(${target} route)
  if(route)
    add_test(NAME layering_${target}_links_no_widgets COMMAND sh -c "echo '${route}'; exit 1")
  else()
    add_test(NAME layering_${target}_links_no_widgets COMMAND sh -c "echo '${target}: no Qt Widgets in its link closure'")
  endif()
endfunction()

# The roles below the views.
foreach(role model device loader writer saving xps-export)
  quill_check_no_widgets(${role})
endforeach()
# The headless programs, which load, paint, print and save without views:
# the inspect tool, every benchmark, and the fuzz bodies of the reader, the
# codecs, page content and whole documents.
foreach(program quillmark-inspect bench-loader bench-effects bench-document bench-save bench-writer
        bench-writer-text bench-reader bench-jbig2 bench-raster bench-clips bench-plots
        fuzz_reader_inputs fuzz_content_inputs fuzz_document_inputs)
  quill_check_no_widgets(${program})
endforeach()

if(TARGET model)
  add_test(NAME class_members_in_their_role
           COMMAND ${CMAKE_COMMAND} -DROOT=${QUILL_SOURCE_ROOT} -P ${QUILL_SOURCE_ROOT}/cmake/CheckMemberHomes.cmake)
endif()

if(TARGET document)
  add_test(NAME views_and_window_keep_state_private
           COMMAND ${CMAKE_COMMAND} -DROOT=${QUILL_SOURCE_ROOT} -DLIMIT=15 -P ${QUILL_SOURCE_ROOT}/cmake/CheckPublicData.cmake)
endif()
