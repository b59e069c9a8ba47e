# The toolkit's and the test framework's headers take most of each file's compile time: each
# target compiles them once (target_precompile_headers) instead of every file again.
option(BENCH_PCH "Precompile the Qt and GoogleTest headers once per target" ON)

set(BENCH_PCH_QT_CORE <QByteArray> <QDir> <QFile> <QFileInfo> <QObject> <QString> <QStringList>)
set(BENCH_PCH_QT_WIDGETS ${BENCH_PCH_QT_CORE} <QApplication> <QLabel> <QLineEdit> <QPushButton>
  <QWidget>)
set(BENCH_PCH_TEST <gtest/gtest.h>)

# bench_precompile(target KIND...): KIND is QT_CORE, QT_WIDGETS or TEST, each adding its list.
function(bench_precompile target)
  if(NOT BENCH_PCH)
    return()
  endif()
  set(headers)
  foreach(kind ${ARGN})
    list(APPEND headers ${BENCH_PCH_${kind}})
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
