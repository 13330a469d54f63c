# Writes the service worker with the list of files it caches and a version made of their contents, so that a
# new build replaces the cached game in one step and an unchanged one is not fetched again.
set(files index.html dollcake.js dollcake.wasm dollcake.data manifest.webmanifest dollcake.svg)
set(all "")
foreach(f IN LISTS files)
  file(SHA256 "${WEB_DIR}/${f}" h)
  string(APPEND all "${h}")
endforeach()
string(SHA256 version "${all}")
string(SUBSTRING "${version}" 0 16 DOLLCAKE_CACHE_VERSION)
list(TRANSFORM files PREPEND "'./")
list(TRANSFORM files APPEND "'")
list(JOIN files ", " DOLLCAKE_CACHED_FILES)
configure_file("${SW_IN}" "${WEB_DIR}/sw.js" @ONLY)
