/*
 * Runs the comparison from the command line's files to a picture on disk. Input is checked before
 * the target is opened, so a bad table leaves an earlier picture alone. Complaints about the input
 * give status 2, a picture that cannot be written gives 1.
 */
#include "modes/compare/compare_mode.h"

#include <cstdio>

#include "modes/common/result_file.h"
#include "modes/compare/compare.h"
#include "modes/compare/compare_chart.h"

namespace modes {
namespace {

int runCompareMode(ModeContext& c) {
    const auto bad = [&c](const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", c.program.c_str(), text.c_str());
        return 2;
    };
    if (c.options.pngPath.isEmpty()) return bad("--compare draws into --png FILE");
    std::vector<std::string> paths;
    for (const QString& path : c.options.files) paths.push_back(path.toStdString());
    std::string error;
    const auto tables = readComparedTables(paths, error);
    if (!tables) return bad(error);
    ResultFile picture;
    const QByteArray png = comparisonPng(*tables);
    // The order matters: each step runs only if those before it succeeded, so keep() replaces an
    // earlier picture only after the new bytes are written. close() comes last and still counts,
    // as it can report a late failure.
    if (!picture.open(c.options.pngPath) || png.isEmpty() || !picture.write(png) ||
        !picture.keep() || !picture.close()) {
        return cannotWrite(c.program, "picture", c.options.pngPath, picture.error());
    }
    return 0;
}

}  // namespace

const ModeRow& compareMode() {
    // The offscreen toolkit is there because drawing a chart needs a QApplication, though no
    // window is shown.
    static const ModeRow row{
        .option = "compare",
        .help =
            "No window: draw the sweep tables named after it (written by --sweep --csv, "
            "all of one band) into one picture, --png FILE: signal and, in AM, coil "
            "inductance, each curve labelled with its file's name.",
        .toolkit = offscreenToolkit,
        .saysOpenFailures = true,
        .positional = ModeRow::Positional::Files,
        .companions = {"png"},
        .run = runCompareMode,
        .onBus = false};
    return row;
}

}  // namespace modes
