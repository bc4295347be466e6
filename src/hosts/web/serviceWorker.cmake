# Writes the page's service worker: the list of the page's files and a
# version made from their contents.
file(GLOB files RELATIVE ${PAGE} ${PAGE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(contents "")
set(names "")
foreach(file ${files})
  file(SHA256 ${PAGE}/${file} hash)
  string(APPEND contents "${file} ${hash}\n")
  string(APPEND names "  './${file}',\n")
endforeach()
string(SHA256 version "${contents}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILES "  './',\n${names}")
configure_file(${TEMPLATE} ${PAGE}/sw.js @ONLY)
# Newer than the files it lists, also when they were rebuilt the same.
file(TOUCH ${PAGE}/sw.js)
