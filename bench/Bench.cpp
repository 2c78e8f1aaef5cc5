/*
 * Runs a benchmark session against one phone reached through the fixture's adb. setUp gives the
 * process a private HOME under a temporary folder, starts the fixture and either an emulated phone
 * or the real adbd script, points the shared ADB at the fixture's adb, then builds the model (and
 * the window when asked) and waits until the model has the phone selected. run calls each wanted
 * figure through a guard that turns a thrown exception into that figure's row, then sorts the rows
 * by figure number. The figure methods share m_serial, m_fastSerial and the model through timeJob,
 * timeAdb, waitIdle, usePhone and onPhone.
 */
#include "Bench.h"

#include "PhoneFixture.h"
#include "Wait.h"

#include "bridge/ADB.h"
#include "model/AppModel.h"
#include "ui/MainWindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <stdexcept>

#include <time.h>

namespace {

// Bound for the model to list, select or switch to a phone.
constexpr int phoneWaitMs = 30000;
// Bound for one transfer, for the worker to come to rest and for one bare adb run.
constexpr int idleWaitMs = 600000;

} // namespace

// The trailing XXXXXX is replaced with random characters when QTemporaryDir creates the folder;
// setUp fails if that creation did not succeed.
Bench::Bench(Options options)
    : m_options(std::move(options))
    , m_home(QDir::tempPath() + QStringLiteral("/tessary-bench-XXXXXX"))
{
}

Bench::~Bench()
{
    // The window was built on the raw model pointer, so it is reset before the model to keep it
    // from outliving it.
    m_window.reset();
    m_model.reset();
    // The real adbd is asked to terminate and given up to 10 s; its folder is removed only after
    // that so the daemon is no longer serving it.
    if (m_adbd) {
        m_adbd->terminate();
        m_adbd->waitForFinished(10000);
        m_adbd.reset();
        QDir(m_adbdFolder).removeRecursively();
    }
    // The fixture goes last, after the model and the daemon that were using its adb.
    m_fixture.reset();
}

QString Bench::startRealAdbd(QString *error)
{
    // Listening on an unspecified port lets the system choose a free one; closing the probe
    // releases it so the script can bind it.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    m_adbdFolder = m_home.filePath(QStringLiteral("adbd-phone"));
    m_adbd = std::make_unique<QProcess>();
    // The daemon logs every connection; the log stays beside its folder.
    m_adbd->setStandardOutputFile(QProcess::nullDevice());
    m_adbd->setStandardErrorFile(m_home.filePath(QStringLiteral("adbd.log")));
    // The script gets its own folder and the chosen port; the path is the compile-time source
    // directory joined to the script's relative path.
    m_adbd->start(QStringLiteral(TESSARY_SOURCE_DIR "/scripts/adbd-phone"), {m_adbdFolder, QString::number(port)});
    if (!m_adbd->waitForStarted()) {
        *error = QStringLiteral("scripts/adbd-phone did not start: %1").arg(m_adbd->errorString());
        return {};
    }
    const QString serial = QStringLiteral("127.0.0.1:%1").arg(port);
    // The daemon listens once its root is mounted; adb connect fails until then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A daemon that has exited will never answer, so the loop stops early and reports its log.
        if (m_adbd->state() == QProcess::NotRunning)
            break;
        const AdbRun connect = m_fixture->adb({QStringLiteral("connect"), serial});
        const AdbRun state = m_fixture->adb({QStringLiteral("-s"), serial, QStringLiteral("get-state")});
        if (connect.output.contains(QStringLiteral("connected to")) && state.output.trimmed() == QLatin1String("device"))
            return serial;
        QThread::msleep(200);
    }
    QFile log(m_home.filePath(QStringLiteral("adbd.log")));
    // section with start -3 keeps the last three lines of the log, the daemon's final words.
    const QString said = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()).trimmed().section(QLatin1Char('\n'), -3)
                                                        : QString();
    *error = QStringLiteral("the real adbd did not come up on port %1: %2").arg(port).arg(said);
    return {};
}

QString Bench::adbReleaseText() const
{
    const AdbRun version = m_fixture->adb({QStringLiteral("version")});
    // MultilineOption lets ^ match at any line start; the capture is the first non-space token
    // after "Version ".
    return QRegularExpression(QStringLiteral("^Version (\\S+)"), QRegularExpression::MultilineOption)
        .match(version.output)
        .captured(1);
}

int Bench::adbRelease() const
{
    // "34.0.4-debian" gives "34", so 34; an empty release gives an empty section, which toInt
    // turns into 0.
    return adbReleaseText().section(QLatin1Char('.'), 0, 0).toInt();
}

QString Bench::setting() const
{
    const QString release = adbReleaseText();
    // Gives, for example, "adb 34.0.4-debian, emulated phone", or "(version unknown)" in place of
    // the release when adb printed none.
    return QStringLiteral("adb %1, %2").arg(release.isEmpty() ? QStringLiteral("(version unknown)") : release,
                                            m_options.realAdbd ? QStringLiteral("real adbd 34") : QStringLiteral("emulated phone"));
}

bool Bench::setUp(QString *error)
{
    // QTemporaryDir could not create its folder.
    if (!m_home.isValid()) {
        *error = QStringLiteral("cannot create a folder under %1").arg(QDir::tempPath());
        return false;
    }
    // The computer pane's Downloads, the pulls and the trash stay in a home of our own.
    qputenv("HOME", m_home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_home.path() + QStringLiteral("/.local/share")).toUtf8());
    QDir(m_home.path()).mkpath(QStringLiteral("Downloads"));

    // The fixture must be running before either kind of phone, since both are reached through its
    // adb.
    m_fixture = std::make_unique<PhoneFixture>();
    if (!m_fixture->start()) {
        *error = m_fixture->errorString();
        return false;
    }
    // No throttle: the link is as fast as loopback, adb and the phone allow.
    if (m_options.realAdbd) {
        // startRealAdbd sets `error` itself, so an empty serial is returned as it stands.
        m_serial = startRealAdbd(error);
        if (m_serial.isEmpty())
            return false;
    } else {
        m_serial = m_fixture->addPhone();
        if (m_serial.isEmpty()) {
            *error = m_fixture->errorString();
            return false;
        }
    }
    // Kept so usePhone can return here after a throttled phone, and so onPhone knows when the real
    // adbd's folder applies.
    m_fastSerial = m_serial;
    // Restricts the shared ADB to the fixture's adb before the model is created and starts polling
    // devices.
    ADB::shared().setCandidatesForTesting({m_fixture->adbPath()});
    // The bench folder is made straight on this computer's copy of the phone's storage, through
    // onPhone.
    QDir().mkpath(onPhone(QStringLiteral("/storage/emulated/0/Bench")));

    m_model = std::make_unique<AppModel>();
    if (m_options.window) {
        m_window = std::make_unique<MainWindow>(m_model.get());
        m_window->resize(1200, 800);
        m_window->show();
    }
    // The model has to list the phone before it can be selected.
    if (!waitUntil(*m_model, [this] { return m_model->readyDevice().has_value(); }, phoneWaitMs)) {
        *error = QStringLiteral("the model did not see the phone");
        return false;
    }
    // The second wait's result is not checked: setUp succeeds even if the pane is still loading
    // after 30 s.
    m_model->setSelectedSerial(m_serial);
    waitUntil(*m_model, [this] { return !m_model->androidLoading(); }, phoneWaitMs);
    return true;
}

QList<FigureRow> Bench::run()
{
    QList<FigureRow> rows;
    // Each figure reports its own failure as its row, so one broken figure does not hide the
    // rest; a measure gives one row or several.
    const auto guarded = [&rows](const QString &number, const QString &figure, const auto &measure) {
        try {
            rows.append(measure());
        } catch (const std::exception &e) {
            rows.append(missingRow(number, figure, QStringLiteral("failed: %1").arg(QString::fromUtf8(e.what()))));
        }
    };
    // Figures 1, 6 and 12 come from one measurement; bigFileFigures picks which of their rows to
    // return by wanted.
    if (wanted(1) || wanted(6) || wanted(12))
        guarded(QStringLiteral("1"), QStringLiteral("1 GiB file"), [this] { return bigFileFigures(); });
    if (wanted(2))
        guarded(QStringLiteral("2"), QStringLiteral("10,000 × 4 KiB folder"), [this] { return smallFilesFigures(); });
    // The throttled links are the emulated phone's.
    if (wanted(10) && !m_options.realAdbd)
        guarded(QStringLiteral("10"), QStringLiteral("USB 2 link"), [this] { return throttledFigures(10, 35); });
    if (wanted(11) && !m_options.realAdbd)
        guarded(QStringLiteral("11"), QStringLiteral("USB 3 link"), [this] { return throttledFigures(11, 150); });
    if (wanted(9))
        guarded(QStringLiteral("9"), QStringLiteral("batch of 1,000 files"), [this] { return batchFigures(); });
    if (wanted(3))
        guarded(QStringLiteral("3"), QStringLiteral("list 100,000 entries"), [this] { return listingFigure(); });
    if (wanted(4))
        guarded(QStringLiteral("4"), QStringLiteral("backup scan"), [this] { return backupScanFigure(); });
    if (wanted(5))
        guarded(QStringLiteral("5"), QStringLiteral("computer pane"), [this] { return computerPaneFigure(); });
    if (wanted(7))
        guarded(QStringLiteral("7"), QStringLiteral("memory"), [this] { return memoryFigure(); });
    if (wanted(8))
        guarded(QStringLiteral("8"), QStringLiteral("cancel"), [this] { return cancelFigure(); });
    if (wanted(13))
        guarded(QStringLiteral("13"), QStringLiteral("window"), [this] { return windowFigures(); });
    if (wanted(14))
        guarded(QStringLiteral("14"), QStringLiteral("Update re-run"), [this] { return updateFigures(); });
    if (wanted(15))
        guarded(QStringLiteral("15"), QStringLiteral("resume"), [this] { return resumeFigure(); });
    if (wanted(16) && !m_options.realAdbd)
        guarded(QStringLiteral("16"), QStringLiteral("thumbnails"), [this] { return thumbnailFigures(); });
    // By figure number, then letter: "9" before "10a".
    const auto key = [](const QString &number) {
        qsizetype digits = 0;
        while (digits < number.size() && number.at(digits).isDigit())
            ++digits;
        return std::make_pair(number.left(digits).toInt(), number.mid(digits));
    };
    std::sort(rows.begin(), rows.end(),
              [&key](const FigureRow &a, const FigureRow &b) { return key(a.number) < key(b.number); });
    return rows;
}

// Clearing the finished rows first makes the first row the wait looks at this job's; the wall time
// runs from enqueue until that row is finished.
double Bench::timeJob(const QString &source, TransferJob::Kind kind, const QString &destDir)
{
    m_model->clearFinishedTransfers();
    const double threadStart = mainThreadSeconds();
    QElapsedTimer timer;
    timer.start();
    m_model->enqueue({source}, kind, destDir, false);
    std::optional<TransferJob> finished;
    const bool ended = waitUntil(*m_model, [&] {
        const QList<TransferJob> jobs = m_model->transfers();
        if (!jobs.isEmpty() && jobs.first().state.isFinished())
            finished = jobs.first();
        return finished.has_value();
    }, idleWaitMs);
    const double seconds = elapsedSeconds(timer);
    // Stored before any throw, so it holds this job's value even when the job failed.
    m_lastJobMainThread = mainThreadSeconds() - threadStart;
    if (!ended)
        throw std::runtime_error("the transfer did not finish in time");
    // A row that finished in any other case than done, such as failed or cancelled, ends the
    // figure with that state's message.
    if (finished->state.value() != TransferJob::State::Case::done)
        throw std::runtime_error(("the transfer ended with: " + finished->state.message()).toStdString());
    // Follow-up reloads are waited for after the time is taken: they are not counted, but they do
    // not spill into the next timed step.
    waitIdle();
    return seconds;
}

double Bench::timeAdb(const QStringList &arguments)
{
    // Runs with the fixture's environment; stdout is discarded but stderr is kept for the failure
    // message.
    QProcess process;
    process.setProcessEnvironment(m_fixture->environment());
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(m_fixture->adbPath(), arguments);
    const bool finished = process.waitForFinished(idleWaitMs);
    const double seconds = elapsedSeconds(timer);
    // A timeout, a crash and a nonzero exit code all count as failure.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(("adb " + arguments.join(QLatin1Char(' ')) + " failed: "
                                  + QString::fromUtf8(process.readAllStandardError()).trimmed())
                                     .toStdString());
    return seconds;
}

// Points m_serial at `serial` first, so onPhone and the figures address the new phone while the
// model is switched to it.
void Bench::usePhone(const QString &serial)
{
    m_serial = serial;
    QDir().mkpath(onPhone(QStringLiteral("/storage/emulated/0/Bench")));
    // The device poll lists a new phone within a few seconds; it is chosen once listed.
    if (!waitUntil(*m_model, [&] {
            const QList<AndroidDevice> devices = m_model->devices();
            const bool listed = std::any_of(devices.cbegin(), devices.cend(),
                                            [&](const AndroidDevice &device) { return device.serial == serial; });
            // The selection is set only once the device poll lists the serial, and again on any
            // later check where the selection differs.
            if (listed && m_model->selectedSerial() != serial)
                m_model->setSelectedSerial(serial);
            // Done only when the ready device is this serial and its pane has finished loading.
            return m_model->readyDevice() && m_model->readyDevice()->serial == serial && !m_model->androidLoading();
        }, phoneWaitMs))
        throw std::runtime_error(("the model did not switch to " + serial).toStdString());
}

void Bench::waitIdle()
{
    // Both the transfer worker and the phone pane's loading must be at rest.
    if (!waitUntil(*m_model, [this] { return !m_model->workerRunning() && !m_model->androidLoading(); }, idleWaitMs))
        throw std::runtime_error("the transfer worker did not come to rest");
}

QString Bench::onPhone(const QString &phonePath) const
{
    // Emulated phones, and any phone other than the real adbd's, map through the fixture.
    if (!m_adbd || m_serial != m_fastSerial)
        return m_fixture->hostPath(m_serial, phonePath);
    // The real adbd's storage is its folder's storage/, /sdcard leading to emulated/0.
    QString path = phonePath;
    // "/sdcard" is 7 characters, so "/sdcard/DCIM" becomes "/storage/emulated/0/DCIM", which is
    // then put under the daemon's folder.
    if (path == QLatin1String("/sdcard") || path.startsWith(QLatin1String("/sdcard/")))
        path.replace(0, 7, QStringLiteral("/storage/emulated/0"));
    return m_adbdFolder + path;
}

// CLOCK_THREAD_CPUTIME_ID counts the calling thread only; timeJob calls it on the main thread
// before and after a job.
double mainThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
