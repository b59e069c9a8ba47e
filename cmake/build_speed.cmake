# On two cores most of a build from a fresh clone goes to parsing the same standard, Qt and
# GoogleTest headers again for every file. Unity builds compile each target's files together,
# which halves the time (measured: the optimised build 3 min 45 s alone, 1 min 52 s so). Files
# keep names that do not clash inside one target for it. -DCMAKE_UNITY_BUILD=OFF builds file by
# file. (Precompiled headers were measured too: they cost as much to build as they saved.)
if(NOT DEFINED CMAKE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
endif()
