# The RDS standard's tables (tab-separated, '#' comments, a header row) as C++ initializers, one
# array a table, written to OUT: kCharsetTable (byte, code point), kCountryTable (ECC, PI
# nibble, code), kLanguageTable (code, name), kPtyTable (code, RDS name, RBDS name),
# kRtPlusTable (content type, name).

# The rows of a table: each line that is neither a comment nor the header, its fields joined by
# "|" (no field holds one).
function(rds_table_rows file out)
  # Read whole: a list would split a line at a ';' of the table and hold it at a '['. Those
  # characters stand only in columns that are not used.
  file(READ ${file} content)
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "[" "<open>" content "${content}")
  string(REPLACE "]" "<close>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(rows)
  set(header TRUE)
  foreach(line IN LISTS lines)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(header)
      set(header FALSE)
      continue()
    endif()
    string(REPLACE "\t" "|" row "${line}")
    list(APPEND rows "${row}")
  endforeach()
  set(${out} "${rows}" PARENT_SCOPE)
endfunction()

# Field `index` (0-based) of a row, "" past its end.
function(rds_field row index out)
  string(REPLACE "|" ";" fields "${row}|")
  list(LENGTH fields n)
  if(index LESS n)
    list(GET fields ${index} value)
  else()
    set(value "")
  endif()
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# A table of codes and names as a NameRow array `name`, appended to the caller's variable `var`.
function(rds_name_table file name var)
  rds_table_rows(${file} rows)
  set(out "${${var}}inline constexpr NameRow ${name}[] = {\n")
  foreach(row IN LISTS rows)
    rds_field("${row}" 0 code)
    rds_field("${row}" 1 value)
    string(APPEND out "    {${code}, \"${value}\"},\n")
  endforeach()
  string(APPEND out "};\n")
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

function(rds_generate_tables dir out)
  set(text "// Generated from rds/tables/*.tsv when the build was configured. Do not edit.\n")

  rds_table_rows(${dir}/charset.tsv rows)
  string(APPEND text "inline constexpr CharsetRow kCharsetTable[] = {\n")
  foreach(row IN LISTS rows)
    rds_field("${row}" 0 byte)
    rds_field("${row}" 1 unicode)
    string(REPLACE "U+" "0x" unicode "${unicode}")
    string(APPEND text "    {${byte}, ${unicode}},\n")
  endforeach()
  string(APPEND text "};\n")

  rds_table_rows(${dir}/countries.tsv rows)
  string(APPEND text "inline constexpr CountryRow kCountryTable[] = {\n")
  foreach(row IN LISTS rows)
    rds_field("${row}" 0 ecc)
    rds_field("${row}" 1 nibble)
    rds_field("${row}" 2 country)
    string(APPEND text "    {${ecc}, 0x${nibble}, \"${country}\"},\n")
  endforeach()
  string(APPEND text "};\n")

  rds_name_table(${dir}/languages.tsv kLanguageTable text)

  rds_table_rows(${dir}/pty.tsv rows)
  string(APPEND text "inline constexpr PtyRow kPtyTable[] = {\n")
  foreach(row IN LISTS rows)
    rds_field("${row}" 0 code)
    rds_field("${row}" 1 rdsName)
    rds_field("${row}" 2 rbdsName)
    string(APPEND text "    {${code}, \"${rdsName}\", \"${rbdsName}\"},\n")
  endforeach()
  string(APPEND text "};\n")

  rds_name_table(${dir}/rtplus-content-types.tsv kRtPlusTable text)

  file(CONFIGURE OUTPUT ${out} CONTENT "${text}" @ONLY)
endfunction()
