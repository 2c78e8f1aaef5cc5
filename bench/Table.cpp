/*
 * Turns lists of timing samples into the printed cells of a FigureRow and lays the rows out as a
 * pipe-separated text table. Each row builder takes medians through median, formats them with
 * secondsText or samplesText, and compares a ratio or a measured value with the goal to set the
 * verdict. formatTable puts a header row before the rows, finds the widest cell of each column,
 * pads every cell to that width and puts a dashed rule under the header.
 */
#include "Table.h"

#include <QStringList>

#include <algorithm>

// The list is taken by value so the sort does not reorder the caller's samples.
double median(QList<double> samples)
{
    if (samples.isEmpty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // For example, [5, 1, 3, 2] sorts to [1, 2, 3, 5]; middle is 2, so the result is (2 + 3) / 2 =
    // 2.5. For three samples it is the element at index 1.
    const qsizetype middle = samples.size() / 2;
    return samples.size() % 2 ? samples.at(middle) : (samples.at(middle - 1) + samples.at(middle)) / 2;
}

QString secondsText(double seconds)
{
    // 12.345 gives "12.35 s"; 0.456 gives "456.0 ms"; 0.0042 is under 0.01 and gives "4.20 ms".
    if (seconds >= 1)
        return QStringLiteral("%1 s").arg(seconds, 0, 'f', 2);
    return QStringLiteral("%1 ms").arg(seconds * 1000, 0, 'f', seconds < 0.01 ? 2 : 1);
}

namespace {

// "median (min–max of n)" so the spread of a noisy machine stays visible.
QString samplesText(const QList<double> &samples)
{
    // With no sample or one sample there is no range to show, and an empty list prints as "0.00
    // ms".
    if (samples.size() < 2)
        return secondsText(median(samples));
    const auto [low, high] = std::minmax_element(samples.cbegin(), samples.cend());
    return QStringLiteral("%1 [%2–%3]").arg(secondsText(median(samples)), secondsText(*low), secondsText(*high));
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

} // namespace

FigureRow throughputRow(const QString &number, const QString &figure, const QList<double> &tessary,
                        const QList<double> &reference, double goal)
{
    // For example, reference 2.0 s and Tessary 2.5 s give "0.800"; with a goal of 0.9 the row
    // reads MISSED.
    const double ratio = median(reference) / median(tessary);
    return {number, figure, samplesText(tessary), samplesText(reference),
            QStringLiteral("%1").arg(ratio, 0, 'f', 3), QStringLiteral("≥ %1").arg(goal, 0, 'f', 2),
            verdict(ratio >= goal)};
}

FigureRow slowdownRow(const QString &number, const QString &figure, const QList<double> &tessary,
                      const QList<double> &reference, double goal)
{
    // For example, Tessary 3.0 s and reference 2.5 s give "1.20×", which meets a goal of 1.2
    // because the test is ≤.
    const double ratio = median(tessary) / median(reference);
    return {number, figure, samplesText(tessary), samplesText(reference),
            QStringLiteral("%1×").arg(ratio, 0, 'f', 2), QStringLiteral("≤ %1×").arg(goal, 0, 'f', 2),
            verdict(ratio <= goal)};
}

FigureRow limitRow(const QString &number, const QString &figure, const QString &value,
                   double measured, const QString &reference, double goal, const QString &unit)
{
    // The value and reference arrive already formatted; only the measured number is compared, and
    // there is no ratio, so that cell is a dash.
    return {number, figure, value, reference, QStringLiteral("—"),
            QStringLiteral("≤ %1 %2").arg(goal).arg(unit), verdict(measured <= goal)};
}

FigureRow atLeastRow(const QString &number, const QString &figure, const QString &value, double measured,
                     double goal)
{
    return {number, figure, value, QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("≥ %1").arg(goal),
            verdict(measured >= goal)};
}

FigureRow recordRow(const QString &number, const QString &figure, const QList<double> &samples)
{
    const QString none = QStringLiteral("—");
    return FigureRow{number, figure, samplesText(samples), none, none, none, QStringLiteral("no goal")};
}

FigureRow missingRow(const QString &number, const QString &figure, const QString &reason)
{
    return {number, figure, QStringLiteral("—"), QStringLiteral("—"), QStringLiteral("—"),
            QStringLiteral("—"), reason};
}

QString formatTable(const QList<FigureRow> &rows)
{
    QList<QStringList> cells{{QStringLiteral("#"), QStringLiteral("figure"), QStringLiteral("Tessary"),
                              QStringLiteral("reference"), QStringLiteral("ratio"), QStringLiteral("goal"),
                              QStringLiteral("result")}};
    for (const FigureRow &row : rows)
        cells.append({row.number, row.figure, row.tessary, row.reference, row.ratio, row.goal, row.verdict});
    // The widths are sized from the header's seven columns; every row builder fills all seven
    // fields, so each line has the same count.
    QList<qsizetype> widths(cells.first().size(), 0);
    for (const QStringList &line : std::as_const(cells))
        for (qsizetype column = 0; column < line.size(); ++column)
            widths[column] = std::max(widths[column], line.at(column).size());
    QString text;
    for (const QStringList &line : std::as_const(cells)) {
        QStringList padded;
        for (qsizetype column = 0; column < line.size(); ++column)
            padded << line.at(column).leftJustified(widths[column]);
        text += QStringLiteral("| ") + padded.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
        // Comparing addresses singles out the header line, which is the first one, so the rule is
        // written once, right after it.
        if (&line == &cells.first()) {
            QStringList rule;
            for (const qsizetype width : std::as_const(widths))
                rule << QString(width, QLatin1Char('-'));
            // Each rule segment is one dash per character of width, and the "-|-" joins stand
            // where the " | " separators are, so the rule lines up with the cells.
            text += QStringLiteral("|-") + rule.join(QStringLiteral("-|-")) + QStringLiteral("-|\n");
        }
    }
    return text;
}
