# Files the program takes from the system at build time.

# A .qrc that maps every name of GUI/resources/icons.map under ":/prefix1/"
# to a picture: our own drawing when there is one, else the first desktop
# theme icon found, else the generic picture; and the About picture under
# ":/new/prefix1/app_icons/app.png". A missing icon never fails the build.
function(quill_write_icon_qrc resources_dir qrc_file)
  set(theme_dirs
    /usr/share/icons/Adwaita/48x48/legacy
    /usr/share/icons/Adwaita/32x32/legacy
    /usr/share/icons/Adwaita/24x24/legacy)
  file(STRINGS ${resources_dir}/icons.map lines)
  set(body "<RCC>\n  <qresource prefix=\"/prefix1\">\n")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#" OR line STREQUAL "")
      continue()
    endif()
    # The name may hold spaces ("icons/Move Next1.png"): it ends at ".png".
    string(REGEX MATCH "^(.*\\.png)(.*)$" _ "${line}")
    set(name "${CMAKE_MATCH_1}")
    string(STRIP "${CMAKE_MATCH_2}" candidates)
    separate_arguments(candidates)
    set(found "")
    if(EXISTS "${resources_dir}/icons/${name}")
      set(found "${resources_dir}/icons/${name}")
    endif()
    foreach(candidate IN LISTS candidates)
      foreach(dir IN LISTS theme_dirs)
        if(NOT found AND EXISTS "${dir}/${candidate}.png")
          set(found "${dir}/${candidate}.png")
        endif()
      endforeach()
    endforeach()
    if(NOT found)
      message(STATUS "No picture for ${name}; using the generic one")
      set(found "${resources_dir}/icons/generic.png")
    endif()
    string(APPEND body "    <file alias=\"${name}\">${found}</file>\n")
  endforeach()
  string(APPEND body "  </qresource>\n  <qresource prefix=\"/new/prefix1\">\n")
  string(APPEND body "    <file alias=\"app_icons/app.png\">${resources_dir}/icons/app.png</file>\n")
  string(APPEND body "  </qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${qrc_file} CONTENT "${body}" @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${resources_dir}/icons.map)
endfunction()

# Links the first existing file of a list of candidates to dest.
function(quill_link_first dest)
  foreach(src IN LISTS ARGN)
    if(EXISTS "${src}")
      file(CREATE_LINK "${src}" "${dest}" SYMBOLIC)
      return()
    endif()
  endforeach()
  message(STATUS "Nothing found for ${dest}")
endfunction()

# fonts/ (the standard-14 substitutes under the names the font code asks
# for, Type 1 files with glyph names), fonts/droid/ (fallback TrueType
# fonts), cmaps/ (CMap files by name) and lang/ (translations) beside the
# program.
function(quill_lay_program_folder dir)
  set(t1 /usr/share/fonts/type1/urw-base35)
  set(otf /usr/share/fonts/opentype/urw-base35)
  set(pairs
    NimbusMonL-Regu:NimbusMonoPS-Regular NimbusMonL-Bold:NimbusMonoPS-Bold
    NimbusMonL-ReguObli:NimbusMonoPS-Italic NimbusMonL-BoldObli:NimbusMonoPS-BoldItalic
    NimbusSanL-Regu:NimbusSans-Regular NimbusSanL-Bold:NimbusSans-Bold
    NimbusSanL-ReguItal:NimbusSans-Italic NimbusSanL-BoldItal:NimbusSans-BoldItalic
    NimbusRomNo9L-Regu:NimbusRoman-Regular NimbusRomNo9L-Medi:NimbusRoman-Bold
    NimbusRomNo9L-ReguItal:NimbusRoman-Italic NimbusRomNo9L-MediItal:NimbusRoman-BoldItalic
    StandardSymL:StandardSymbolsPS Dingbats:D050000L)
  file(MAKE_DIRECTORY ${dir}/fonts/droid ${dir}/cmaps ${dir}/lang)
  foreach(pair IN LISTS pairs)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 ours)
    list(GET pair 1 urw)
    quill_link_first(${dir}/fonts/${ours} ${t1}/${urw}.t1 ${otf}/${urw}.otf)
  endforeach()

  set(droid /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf)
  set(dejavu /usr/share/fonts/truetype/dejavu)
  quill_link_first(${dir}/fonts/droid/DroidSansFallback.ttf ${droid})
  quill_link_first(${dir}/fonts/droid/DroidSans.ttf ${dejavu}/DejaVuSans.ttf ${droid})
  quill_link_first(${dir}/fonts/droid/DroidSans-Bold.ttf ${dejavu}/DejaVuSans-Bold.ttf ${droid})
  quill_link_first(${dir}/fonts/droid/DroidSansMono.ttf ${dejavu}/DejaVuSansMono.ttf ${droid})

  file(GLOB cmap_files /usr/share/poppler/cMap/*/*)
  foreach(f IN LISTS cmap_files)
    get_filename_component(name ${f} NAME)
    if(NOT EXISTS ${dir}/cmaps/${name})
      file(CREATE_LINK ${f} ${dir}/cmaps/${name} SYMBOLIC)
    endif()
  endforeach()
endfunction()
