#pragma once

#include "model/transfer/PartialCopy.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <optional>

// What a transfer does; spelled TransferJob::Kind everywhere else.
enum class TransferKind { toAndroid, toMac, install, backup };

// What to transfer. Without targetName the item keeps its source's last path component.
struct TransferSpec
{
    QString source;
    QString destDir;
    std::optional<QString> targetName;
    TransferKind kind = TransferKind::toAndroid;
    QString serial;
    bool deleteSource = false;
    // The user answered Replace for an item that has the destination's name: only then may
    // the copy take that item's place. Otherwise a copy whose name was taken meanwhile takes
    // the first free numbered name.
    bool replace = false;
    // The user answered Update for an item that has the destination's name: only what is
    // newer or missing at the destination is copied, and a folder is merged into its
    // namesake.
    bool update = false;
    // Whether the phone source is a folder, as the phone pane listed it when it was queued;
    // absent when no listing showed it (the phone is asked then).
    std::optional<bool> listedFolder;

    bool operator==(const TransferSpec &) const = default;
};

// One row of the transfer list.
class TransferJob
{
public:
    using Kind = TransferKind;

    // queued and running are active; done, cancelled and failed are finished.
    // Only failed carries a text: the reason shown to the user.
    class State
    {
    public:
        enum class Case { queued, running, done, cancelled, failed };

        State() = default;
        static State queued() { return State(Case::queued); }
        static State running() { return State(Case::running); }
        static State done() { return State(Case::done); }
        static State cancelled() { return State(Case::cancelled); }
        static State failed(const QString &message) { return State(Case::failed, message); }

        Case value() const { return m_case; }
        QString message() const { return m_message; }
        bool isActive() const { return m_case == Case::queued || m_case == Case::running; }
        bool isFinished() const { return !isActive(); }
        bool operator==(const State &) const = default;

    private:
        explicit State(Case c, QString message = {}) : m_case(c), m_message(std::move(message)) {}
        Case m_case = Case::queued;
        QString m_message;
    };

    QUuid id;
    QString name;
    Kind kind = Kind::toAndroid;
    double progress = 0.0;
    State state;
    // While it runs, the row's progress text; once done, what the user should know about the
    // outcome ("Saved as “clip 2.bin”"), else empty.
    QString detail;
    bool indeterminate = false;
    // The bytes the job copies, once known: a file's size from the pane that listed it or its
    // file on this computer, else what the running copy measured.
    std::optional<qint64> size;
    // The bytes the running copy has moved so far.
    qint64 moved = 0;
    // Absent for rows that cannot be retried (backups, drag pulls).
    std::optional<TransferSpec> spec;
    // What a failed or cancelled copy of one file left for a retry to continue.
    std::optional<PartialCopy> partial;

    bool operator==(const TransferJob &) const = default;
};

// One queued unit of work; jobID names its row in the transfer list.
struct PendingTransfer
{
    QUuid jobID;
    TransferSpec spec;

    bool operator==(const PendingTransfer &) const = default;
};

Q_DECLARE_METATYPE(TransferJob)
Q_DECLARE_METATYPE(TransferSpec)
Q_DECLARE_METATYPE(PendingTransfer)
