#include "modes/compare/compare_mode.h"

#include <QApplication>
#include <QChart>
#include <QFile>
#include <QFileInfo>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <cstdio>
#include <memory>

#include "modes/common/result_file.h"
#include "modes/sweep/sweep_chart.h"

namespace app {
namespace {

std::optional<double> number(const QString& text, bool& wellFormed) {
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    wellFormed = wellFormed && ok;
    return ok ? std::optional<double>(v) : std::nullopt;
}

const char* bandName(SweepBand band) {
    return band == SweepBand::Fm ? "FM" : "AM";
}

}  // namespace

std::optional<SweepTable> readSweepTable(const QString& path, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = path + QStringLiteral(": ") + file.errorString();
        return std::nullopt;
    }
    SweepTable table;
    table.name = QFileInfo(path).fileName();
    const QString header = QString::fromUtf8(file.readLine()).trimmed();
    if (header == QString::fromStdString(csvHeader(SweepBand::Am))) {
        table.band = SweepBand::Am;
    } else if (header == QString::fromStdString(csvHeader(SweepBand::Fm))) {
        table.band = SweepBand::Fm;
    } else {
        error = path + QStringLiteral(": not a sweep table (its first line is no --sweep header)");
        return std::nullopt;
    }
    const int columns = table.band == SweepBand::Am ? 7 : 5;
    for (int lineNumber = 2; !file.atEnd(); ++lineNumber) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty()) continue;
        const QStringList cells = line.split(u',');
        bool wellFormed = cells.size() == columns;
        SweepTable::Point p;
        if (wellFormed) {
            bool frequencyOk = true;
            const auto f = number(cells[0], frequencyOk);
            wellFormed = frequencyOk && f.has_value();
            p.frequency = f.value_or(0);
            p.rssiDbuv = number(cells[1], wellFormed);
            if (table.band == SweepBand::Am) p.inductanceUh = number(cells[5], wellFormed);
        }
        if (!wellFormed) {
            error =
                path + QStringLiteral(": line %1 is not a row of a sweep table").arg(lineNumber);
            return std::nullopt;
        }
        table.points.push_back(p);
    }
    if (table.points.empty()) {
        error = path + QStringLiteral(": a sweep table without a channel");
        return std::nullopt;
    }
    return table;
}

QByteArray comparisonPng(const std::vector<SweepTable>& tables) {
    if (tables.empty()) return {};
    const bool am = tables.front().band == SweepBand::Am;
    auto* chart = new QChart;
    double from = tables.front().points.front().frequency;
    double to = from;
    double top = 10;
    double coilTop = 1;
    std::vector<QLineSeries*> signalCurves;
    std::vector<QLineSeries*> coilCurves;
    for (const SweepTable& t : tables) {
        auto* signal = new QLineSeries;
        signal->setName(t.name + QStringLiteral(": signal (dBµV)"));
        auto* coil = new QLineSeries;
        coil->setName(t.name + QStringLiteral(": coil (µH)"));
        for (const SweepTable::Point& p : t.points) {
            from = std::min(from, p.frequency);
            to = std::max(to, p.frequency);
            if (p.rssiDbuv) {
                signal->append(p.frequency, *p.rssiDbuv);
                top = std::max(top, *p.rssiDbuv);
            }
            if (p.inductanceUh) {
                coil->append(p.frequency, *p.inductanceUh);
                coilTop = std::max(coilTop, *p.inductanceUh);
            }
        }
        chart->addSeries(signal);
        signalCurves.push_back(signal);
        if (am) {
            chart->addSeries(coil);
            coilCurves.push_back(coil);
        } else {
            delete coil;
        }
    }
    auto* frequency = frequencyAxis(
        am ? QStringLiteral("frequency (kHz)") : QStringLiteral("frequency (MHz)"), from, to);
    frequency->setLabelFormat(am ? QStringLiteral("%d") : QStringLiteral("%.1f"));
    auto* level = axis(QStringLiteral("signal strength (dBµV)"), 0, top * 1.1);
    level->setLabelFormat(QStringLiteral("%d"));
    chart->addAxis(frequency, Qt::AlignBottom);
    chart->addAxis(level, Qt::AlignLeft);
    for (QLineSeries* s : signalCurves) {
        s->attachAxis(frequency);
        s->attachAxis(level);
    }
    if (am) {
        auto* inductance = axis(QStringLiteral("coil inductance (µH)"), 0, coilTop * 1.25);
        inductance->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(inductance, Qt::AlignRight);
        for (std::size_t i = 0; i < coilCurves.size(); ++i) {
            coilCurves[i]->attachAxis(frequency);
            coilCurves[i]->attachAxis(inductance);
            // The coil in its signal's colour, drawn thick and dashed.
            QPen pen(signalCurves[i]->pen().color());
            pen.setWidthF(2.5);
            pen.setStyle(Qt::DashLine);
            coilCurves[i]->setPen(pen);
        }
    }
    QStringList names;
    for (const SweepTable& t : tables) names << t.name;
    chart->setTitle(QStringLiteral("%1 sweeps compared: ")
                        .arg(QString::fromLatin1(bandName(tables.front().band))) +
                    names.join(QStringLiteral(", ")));
    return chartPng(chart);
}

int runCompareMode(ModeContext& c) {
    const auto bad = [&c](const QString& text) {
        std::fprintf(stderr, "%s: %s\n", c.program.c_str(), qPrintable(text));
        return 2;
    };
    if (c.options.pngPath.isEmpty()) return bad(QStringLiteral("--compare draws into --png FILE"));
    std::vector<SweepTable> tables;
    for (const QString& path : c.options.compareFiles) {
        QString error;
        auto table = readSweepTable(path, error);
        if (!table) return bad(error);
        if (!tables.empty() && table->band != tables.front().band) {
            return bad(QStringLiteral("%1 is an %2 sweep, %3 an %4 sweep: one band at a time")
                           .arg(tables.front().name,
                                QString::fromLatin1(bandName(tables.front().band)), table->name,
                                QString::fromLatin1(bandName(table->band))));
        }
        tables.push_back(std::move(*table));
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");  // drawn off screen: no display needed
    QApplication app(c.argc, c.argv);
    ResultFile picture;
    const QByteArray png = comparisonPng(tables);
    if (!picture.open(c.options.pngPath) || png.isEmpty() || !picture.write(png) ||
        !picture.keep() || !picture.close()) {
        std::fprintf(stderr, "%s: cannot write the picture to %s: %s\n", c.program.c_str(),
                     qPrintable(c.options.pngPath), qPrintable(picture.error()));
        return 1;
    }
    return 0;
}

}  // namespace app
