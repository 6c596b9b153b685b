# The gallery must exit 0 and write every picture it lists.
include(${CMAKE_CURRENT_LIST_DIR}/run_gallery.cmake)
run_gallery(${OUTDIR})
