# On two cores most of a build from a fresh clone goes to parsing the same standard, Qt and
# GoogleTest headers again for every file. Unity builds compile each target's files together,
# which halves the time (measured: the optimised build 3 min 45 s alone, 1 min 52 s so). Files
# keep names that do not clash inside one target for it. -DCMAKE_UNITY_BUILD=OFF builds file by
# file. (Precompiled headers were measured too: they cost as much to build as they saved.)
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
# A whole target in one unit: the optimised build from a fresh clone 1 min 58 s where batches of
# eight took 2 min 33 s (measured on two cores, test code at -O1 both times). After a small change a developer may prefer
# -DCMAKE_UNITY_BUILD_BATCH_SIZE=8, which rebuilds less.
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 0)
endif()

# Test code is checked, not timed: in an optimised build a test program's own code (and the
# GoogleTest built here for the Windows build) compiles at -O1 (the optimised build from a fresh
# clone 2 min 33 s instead of 2 min 47 s); the rooms under test keep the build's own
# optimisation.
function(bench_test_optimisation target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE $<$<CONFIG:Release>:-O1>)
  endif()
endfunction()
