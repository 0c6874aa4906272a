# zv_glob_sources(<var> <dir>...): the .cpp files below the given folders,
# re-read at every build so that new files need no edit of a CMakeLists.txt.
function(zv_glob_sources var)
  set(all)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND all ${found})
  endforeach()
  list(SORT all)
  set(${var} ${all} PARENT_SCOPE)
endfunction()
