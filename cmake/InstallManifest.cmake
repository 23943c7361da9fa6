# The install manifest: what an install put down under its prefix, so that
# scripts/uninstall.sh can take exactly that away again. Run from install(CODE)
# twice: with MARQUEE_MANIFEST_STEP "begin" before the first file is installed,
# and with "end" after the last one. Set by the caller:
#   MARQUEE_MANIFEST_FOLDERS  the folders the install puts files into, relative to the prefix
#   MARQUEE_PROGRAM_FOLDER    the program's folder (its settings file lies there), relative
#   MARQUEE_MANIFEST          the manifest's path, relative
# The manifest holds one entry a line, paths relative to the prefix so that the
# prefix may move:
#   file <path>             a file of the install
#   folder <path>           a folder the install made ("." is the prefix itself)
#   program-folder <path>   where the program keeps RAGE.INI and its hidden files
# A later install into the same prefix keeps the entries of the earlier ones
# that are still there, so one uninstall removes them all.

get_filename_component(marquee_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(marquee_root "$ENV{DESTDIR}${marquee_prefix}")

# The names the program itself leaves in its folder: what an uninstall that
# kept the settings leaves behind.
function(marquee_holds_only_leftovers folder result)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  set(${result} TRUE PARENT_SCOPE)
  foreach(entry IN LISTS entries)
    string(TOUPPER "${entry}" upper)
    if(NOT upper STREQUAL "RAGE.INI" AND NOT entry MATCHES "^\\.marquee-(instance|staging)$")
      set(${result} FALSE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

function(marquee_holds_only folder child result)
  file(GLOB entries LIST_DIRECTORIES true RELATIVE "${folder}" "${folder}/*")
  if(entries STREQUAL child)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# "a/b/c" -> "." "a" "a/b" "a/b/c"
function(marquee_chain path result)
  set(chain ".")
  set(so_far "")
  string(REPLACE "/" ";" parts "${path}")
  foreach(part IN LISTS parts)
    if(so_far STREQUAL "")
      set(so_far "${part}")
    else()
      set(so_far "${so_far}/${part}")
    endif()
    list(APPEND chain "${so_far}")
  endforeach()
  set(${result} "${chain}" PARENT_SCOPE)
endfunction()

if(MARQUEE_MANIFEST_STEP STREQUAL "begin")
  set(made "")
  foreach(folder IN LISTS MARQUEE_MANIFEST_FOLDERS)
    marquee_chain("${folder}" chain)
    foreach(link IN LISTS chain)
      if(NOT IS_DIRECTORY "${marquee_root}/${link}")
        list(APPEND made "${link}")
      endif()
    endforeach()
  endforeach()

  # An uninstall that kept the settings leaves the program folder holding
  # nothing but them, and its parents holding nothing but it: those folders
  # were made by the earlier install and count as made by this one.
  set(folder "${MARQUEE_PROGRAM_FOLDER}")
  if(IS_DIRECTORY "${marquee_root}/${folder}")
    marquee_holds_only_leftovers("${marquee_root}/${folder}" leftover)
    while(leftover)
      list(APPEND made "${folder}")
      if(folder STREQUAL ".")
        break()
      endif()
      get_filename_component(child "${folder}" NAME)
      get_filename_component(folder "${folder}" DIRECTORY)
      if(folder STREQUAL "")
        set(folder ".")
      endif()
      marquee_holds_only("${marquee_root}/${folder}" "${child}" leftover)
    endwhile()
  endif()
  list(REMOVE_DUPLICATES made)
  set(MARQUEE_MANIFEST_MADE "${made}")

elseif(MARQUEE_MANIFEST_STEP STREQUAL "end")
  set(manifest "${marquee_root}/${MARQUEE_MANIFEST}")
  set(lines "")

  # What an earlier install listed and is still there.
  if(EXISTS "${manifest}")
    file(STRINGS "${manifest}" earlier)
    foreach(line IN LISTS earlier)
      if(line MATCHES "^(file|folder) (.+)$" AND EXISTS "${marquee_root}/${CMAKE_MATCH_2}")
        list(APPEND lines "${line}")
      endif()
    endforeach()
  endif()

  foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    file(RELATIVE_PATH path "${marquee_prefix}" "${installed}")
    list(APPEND lines "file ${path}")
  endforeach()
  list(APPEND lines "file ${MARQUEE_MANIFEST}")
  foreach(folder IN LISTS MARQUEE_MANIFEST_MADE)
    list(APPEND lines "folder ${folder}")
  endforeach()
  list(REMOVE_DUPLICATES lines)
  list(SORT lines)

  string(JOIN "\n" body ${lines})
  file(WRITE "${manifest}"
    "# What the install of MARQUEE put into this prefix; scripts/uninstall.sh removes it.\n"
    "program-folder ${MARQUEE_PROGRAM_FOLDER}\n"
    "${body}\n")
  message(STATUS "Installing: ${manifest}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${marquee_prefix}/${MARQUEE_MANIFEST}")
else()
  message(FATAL_ERROR "MARQUEE_MANIFEST_STEP must be begin or end")
endif()
