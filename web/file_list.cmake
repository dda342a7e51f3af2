# Writes what the built site says about itself:
#   files.json  the programs' files and the data files (course, default key
#               table) with their sizes, and the build's version; the page
#               loads by it and shows the progress;
#   sw.js       the service worker (from sw.js.in) with the version and the
#               list of every file of the site to keep for offline use.
# The version is a digest of every file, so any change of the site gives a new
# service worker, which replaces the cache of the old one.
#   cmake -DSITE=dir -DTEMPLATE=sw.js.in -DPROGRAMS="tutor;keyletters;keysigns" -P file_list.cmake
file(GLOB all RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM all sw.js files.json)
list(SORT all)
set(digests "")
foreach(f ${all})
  file(SHA256 ${SITE}/${f} d)
  string(APPEND digests "${f} ${d}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)

function(sized_list out)
  set(items "")
  foreach(f ${ARGN})
    file(SIZE ${SITE}/${f} size)
    list(APPEND items "[\"${f}\", ${size}]")
  endforeach()
  list(JOIN items ", " text)
  set(${out} "[${text}]" PARENT_SCOPE)
endfunction()

file(GLOB data RELATIVE ${SITE} ${SITE}/*.ovl ${SITE}/*.cod ${SITE}/russ_key.tab)
list(SORT data)
sized_list(data_json ${data})
set(programs_json "")
foreach(p ${PROGRAMS})
  sized_list(p_json ${p}.js ${p}.wasm)
  list(APPEND programs_json "\"${p}\": ${p_json}")
endforeach()
list(JOIN programs_json ",\n    " programs_json)
file(WRITE ${SITE}/files.json "{\n  \"version\": \"${version}\",\n  \"programs\": {\n    ${programs_json}\n  },\n  \"data\": ${data_json}\n}\n")

set(precache "\"./\"")
foreach(f ${all} files.json)
  string(APPEND precache ",\n  \"${f}\"")
endforeach()
set(SW_VERSION ${version})
set(SW_FILES ${precache})
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
