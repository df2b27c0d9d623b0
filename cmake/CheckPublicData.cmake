# Run as a test (cmake -DROOT=<source root> -DLIMIT=<n> -P CheckPublicData.cmake):
# the page view, the document view and the main window (DocPage, Document,
# MainWindow) keep their state private behind accessors and setters that do
# their whole job. Their public mutable data members together, those of
# their public bases declared under GUI/src included, are at most LIMIT; the
# scan lists each one it finds.
#
# A data member is a declaration at the class's own level, in a public
# section, that ends with a semicolon on its line and has no parenthesis
# (functions and multi-line declarations do); constants, static constants,
# type names and friends are not data.
cmake_minimum_required(VERSION 3.25)

set(classes
    DocPage GUI/src/document/DocPage.h
    Document GUI/src/document/Document.h
    MainWindow GUI/src/shell/MainWindow.h)

# The header under GUI/src that defines `class` (empty when none does).
function(quill_header_defining class out)
  set(${out} "" PARENT_SCOPE)
  file(GLOB_RECURSE headers ${ROOT}/GUI/src/*.h)
  foreach(header IN LISTS headers)
    file(STRINGS ${header} hits REGEX "^(class|struct)[ \t]+${class}([ \t]*[:{].*)?$")
    if(hits)
      set(${out} ${header} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Appends "Class::member" for each public data member of `class` in `header`
# to the list named by `list_var`, and follows the class's public bases.
function(quill_public_data class header list_var)
  set(result ${${list_var}})
  file(READ ${header} text)
  # Semicolons and brackets would split or join list items.
  string(REPLACE ";" "<semi>" text "${text}")
  string(REPLACE "[" "<lb>" text "${text}")
  string(REPLACE "]" "<rb>" text "${text}")
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")

  set(depth 0)
  set(inside FALSE)
  set(public FALSE)
  set(bases "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "//.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(NOT inside)
      if(line MATCHES "^(class|struct)[ \t]+${class}[ \t]*(:[^{]*)?{?$")
        set(inside TRUE)
        set(public FALSE)
        if(line MATCHES "^struct")
          set(public TRUE)
        endif()
        if(line MATCHES ":([^{]*)")
          string(REPLACE "," ";" base_list "${CMAKE_MATCH_1}")
          foreach(base IN LISTS base_list)
            if(base MATCHES "^[ \t]*public[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
              list(APPEND bases ${CMAKE_MATCH_1})
            endif()
          endforeach()
        endif()
      else()
        continue()
      endif()
    endif()
    string(REGEX MATCHALL "{" opens "${line}")
    string(REGEX MATCHALL "}" closes "${line}")
    list(LENGTH opens n_open)
    list(LENGTH closes n_close)
    set(before ${depth})
    math(EXPR depth "${depth} + ${n_open} - ${n_close}")
    if(before EQUAL 1)
      if(line MATCHES "^(public|protected|private|signals|Q_SIGNALS)([ \t]+[A-Za-z_]+)?[ \t]*:$")
        if(line MATCHES "^public")
          set(public TRUE)
        else()
          set(public FALSE)
        endif()
      elseif(public AND line MATCHES "<semi>$" AND NOT line MATCHES "[()]"
             AND NOT line MATCHES "^(using|typedef|friend|enum|class|struct|template|static[ \t]+const|static[ \t]+constexpr|constexpr|const[ \t]|Q_)")
        string(REGEX REPLACE "[ \t]*(=.*|{.*)?<semi>$" "" declaration "${line}")
        string(REGEX REPLACE "<lb>.*$" "" declaration "${declaration}")
        if(declaration MATCHES "([A-Za-z_][A-Za-z0-9_]*)$")
          list(APPEND result "${class}::${CMAKE_MATCH_1}")
        endif()
      endif()
    endif()
    if(before GREATER 0 AND depth EQUAL 0)
      break()
    endif()
  endforeach()
  if(NOT inside)
    message(FATAL_ERROR "class ${class} not found in ${header}")
  endif()

  foreach(base IN LISTS bases)
    quill_header_defining(${base} base_header)
    if(base_header)
      quill_public_data(${base} ${base_header} result)
    endif()
  endforeach()
  set(${list_var} ${result} PARENT_SCOPE)
endfunction()

set(all "")
list(LENGTH classes n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET classes ${i} class)
  list(GET classes ${j} header)
  set(members "")
  quill_public_data(${class} ${ROOT}/${header} members)
  list(LENGTH members count)
  list(JOIN members " " shown)
  message(STATUS "${class}: ${count} public data member(s) ${shown}")
  list(APPEND all ${members})
endforeach()
list(LENGTH all total)
if(total GREATER LIMIT)
  list(JOIN all "\n  " text)
  message(FATAL_ERROR "${total} public mutable data members, more than ${LIMIT}:\n  ${text}")
endif()
message(STATUS "${total} public mutable data members in all (at most ${LIMIT})")
