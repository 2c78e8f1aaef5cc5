// tessary-bench: prints how close Tessary's transfers, listings and window come to the bare
// tools they drive. Started by bench/run; see the README.
//
//   tessary-bench [--runs N] [--only 1,3,5] [--no-window] [--small] [--phone emulated|adbd]
#include "Bench.h"

#include "ui/Icons.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>

#include <cstdio>

// Parses the options into Bench::Options, runs the figures and prints the table on stdout; it
// returns 2 for bad arguments and 1 when setup fails.
int main(int argc, char **argv)
{
    // The window is measured, not looked at.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is read when QApplication is built, so the variable has to be set before this
    // line.
    QApplication app(argc, argv);
    Icons::installTheme();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tessary benchmarks against a phone over loopback"));
    parser.addHelpOption();
    // Without --runs each figure is measured three times.
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Runs per figure (median is shown)."),
                                  QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption only(QStringLiteral("only"), QStringLiteral("Comma-separated figure numbers."),
                                  QStringLiteral("list"));
    const QCommandLineOption noWindow(QStringLiteral("no-window"),
                                      QStringLiteral("Drive the model without its window (figure 7 still shows one)."));
    const QCommandLineOption small(QStringLiteral("small"),
                                   QStringLiteral("Files a tenth as many and as large: checks that the figures work, "
                                                  "measures nothing."));
    const QCommandLineOption memoryChildOption(QStringLiteral("memory-child"),
                                               QStringLiteral("Internal: one measurement of figure 7."));
    const QCommandLineOption phone(QStringLiteral("phone"),
                                   QStringLiteral("The phone: emulated (the default) or adbd (Debian's real adbd 34 "
                                                  "through scripts/adbd-phone; root only)."),
                                   QStringLiteral("kind"), QStringLiteral("emulated"));
    parser.addOptions({runs, only, noWindow, small, phone, memoryChildOption});
    parser.process(app);

    // The memory-child mode needs exactly three positional arguments, the third an integer, and
    // returns memoryChild's result without setting up a Bench.
    if (parser.isSet(memoryChildOption)) {
        const QStringList args = parser.positionalArguments();
        if (args.size() != 3)
            return 2;
        return memoryChild(args.at(0), args.at(1), args.at(2).toInt());
    }

    Bench::Options options;
    // A value that is not a number gives 0 from toInt; like zero or a negative count, it is raised
    // to one run.
    options.runs = std::max(1, parser.value(runs).toInt());
    options.window = !parser.isSet(noWindow);
    // 10 is the divisor behind --small, whose help text says files become a tenth as many and as
    // large.
    if (parser.isSet(small))
        options.shrink = 10;
    // Any other --phone value is rejected with exit code 2 before anything is set up.
    if (parser.value(phone) != QLatin1String("emulated") && parser.value(phone) != QLatin1String("adbd")) {
        std::fprintf(stderr, "tessary-bench: --phone is emulated or adbd\n");
        return 2;
    }
    options.realAdbd = parser.value(phone) == QLatin1String("adbd");
    // "--only 1, 3,,5" gives {1, 3, 5}: empty parts are skipped and spaces trimmed. Without --only
    // the set stays empty.
    for (const QString &number : parser.value(only).split(QLatin1Char(','), Qt::SkipEmptyParts))
        options.only.insert(number.trimmed().toInt());

    Bench bench(options);
    QString error;
    // setUp reports its failure through error, which is printed with the program's name.
    if (!bench.setUp(&error)) {
        std::fprintf(stderr, "tessary-bench: %s\n", qPrintable(error));
        return 1;
    }
    const QList<FigureRow> rows = bench.run();
    // The heading carries the UTC time, bench.setting(), the run count and the --small warning,
    // followed by the table.
    std::printf("\nTessary benchmarks, %s, %s, median of %d run(s) [min–max] (copy figures: both orders in each run)%s\n\n%s",
                qPrintable(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"))),
                qPrintable(bench.setting()), options.runs, options.shrink > 1 ? " (--small: sizes a tenth, no figure is a result)" : "",
                qPrintable(formatTable(rows)));
    return 0;
}
