/*
 * Fills a table of edit distances for each candidate and keeps the one with the smallest total
 * within a limit that grows with the word's length. Both sides are compared in lower case, but the
 * winner is returned in its own spelling.
 */
#include "app/nearest_word.h"

#include <algorithm>
#include <vector>

namespace app {
namespace {

// Edits from a to b, a swap of two neighbours counting as one (optimal string alignment).
int edits(const QString& a, const QString& b) {
    const auto n = static_cast<std::size_t>(a.size());
    const auto m = static_cast<std::size_t>(b.size());
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
    for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        for (std::size_t j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[n][m];
}

}  // namespace

QString nearestWord(const QString& word, const QStringList& candidates) {
    const int allowed = std::max<int>(1, static_cast<int>(word.size()) / 3);
    QString best;
    // One above the limit, so the strict comparison below lets in a candidate at the limit and
    // keeps the first of equals. "deafult" has 7 letters and is allowed 2 edits; "default" is one
    // swap away.
    int bestEdits = allowed + 1;
    for (const QString& c : candidates) {
        const int e = edits(word.toLower(), c.toLower());
        if (e < bestEdits) {
            best = c;
            bestEdits = e;
        }
    }
    return best;
}

}  // namespace app
