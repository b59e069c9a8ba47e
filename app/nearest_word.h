#pragma once

#include <QString>
#include <QStringList>

namespace app {

// The candidate closest to `word` by edits (a letter put in, left out, changed or two swapped),
// where it takes at most a third of the word's letters (and at least one); empty where none does.
// For "did you mean ...?" after a typing slip.
QString nearestWord(const QString& word, const QStringList& candidates);

}  // namespace app
