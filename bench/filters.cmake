# Diagnostic: the filter code of every 64 KiB block of the files given
# (and, with --time, the analysis time per MB). Links the library only.
add_executable(filter_kinds ${CMAKE_CURRENT_LIST_DIR}/filter_kinds.cpp)
target_link_libraries(filter_kinds PRIVATE vrkcore)
