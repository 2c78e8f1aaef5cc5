#pragma once

#include "model/transfer/BatchSummary.h"
#include "model/transfer/TransferJob.h"
#include "model/transfer/TransferRowOrder.h"

#include <QAbstractListModel>
#include <QPointer>

class AppModel;

// A list model over the transfer rows in the order TransferRowOrder gives: running and waiting
// rows on top in the order they run, finished rows below. Every change of the rows arrives as
// a whole new list; it is applied as row removals, row insertions, a change of layout when a
// row moves (it finished, or was retried) and dataChanged of the rows that differ, so a running
// job repaints one row and views keep their scroll position and selection.
class TransferListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1, // QUuid
        KindRole,                  // int of TransferJob::Kind
        ProgressRole,              // double 0…1
        StateRole,                 // int of TransferJob::State::Case
        FailureRole,               // the failed state's message, else empty
        DetailRole,
        IndeterminateRole,
        RetryableRole,             // has a spec and is failed or cancelled
        JobRole,                   // the whole TransferJob
    };

    explicit TransferListModel(QObject *parent = nullptr);
    // Follows the model's transfers from now on.
    explicit TransferListModel(AppModel *model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<TransferJob> &jobs() const { return m_jobs; }
    TransferJob jobAt(int row) const { return m_jobs.value(row); }
    int rowOf(const QUuid &id) const;

    void setJobs(const QList<TransferJob> &jobs);

    // The work in the list summed up as one; summaryChanged follows every new list.
    const BatchSummary &summary() const { return m_summary; }

signals:
    void summaryChanged();

private:
    // Turns the rows into those of `jobs`, in their order.
    void applyJobs(const QList<TransferJob> &jobs);
    // Takes the rows that changed of `jobs` in `order` (the rows the list holds, in its order).
    void updateChangedRows(const QList<TransferJob> &jobs, const QList<int> &order);
    // Puts the rows in the order of their rows in `newRows`.
    void reorder(const QHash<QUuid, int> &newRows);

    QList<TransferJob> m_jobs;
    TransferRowOrder m_order;
    BatchSummary m_summary;
};
