# Writes the menu entry at install time, with Exec naming the installed
# program. Run from install(CODE) with MARQUEE_BINDIR, MARQUEE_DESKTOP_TEMPLATE
# and MARQUEE_DESKTOP_FILE set; CMAKE_INSTALL_PREFIX is the prefix of this
# install.
if(IS_ABSOLUTE "${MARQUEE_BINDIR}")
  set(program "${MARQUEE_BINDIR}/marquee")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${MARQUEE_BINDIR}/marquee")
endif()

# Exec is split at blanks, so the path is always quoted. Inside the quotes
# " ` $ and \ take a backslash; then, as in every string of the file, each
# backslash is written twice, and a % is written %%.
set(exec "${program}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(MARQUEE_DESKTOP_EXEC "\"${exec}\"")

configure_file("${MARQUEE_DESKTOP_TEMPLATE}" "${MARQUEE_DESKTOP_FILE}" @ONLY)
