/*
 * Mirrors AppModel's transfer list as a Qt list model. Each new list first updates the summary. It
 * then goes through TransferRowOrder to get the display order. It is applied as the smallest set
 * of row signals: removals bottom-up, a layout change for rows that only moved, insertions in
 * runs, then dataChanged for rows whose contents differ. m_jobs always holds the rows in display
 * order.
 */
#include "model/transfer/TransferListModel.h"
#include "common/Uptime.h"

#include "model/AppModel.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <chrono>

TransferListModel::TransferListModel(QObject *parent) : QAbstractListModel(parent) {}

TransferListModel::TransferListModel(AppModel *model, QObject *parent)
    : QAbstractListModel(parent)
{
    setJobs(model->transfers());
    connect(model, &AppModel::transfersChanged, this,
            [this, model] { setJobs(model->transfers()); });
}

int TransferListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_jobs.size());
}

QVariant TransferListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_jobs.size())
        return {};
    const TransferJob &job = m_jobs.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return job.name;
    case IdRole:
        return job.id;
    case KindRole:
        return int(job.kind);
    case ProgressRole:
        return job.progress;
    case StateRole:
        return int(job.state.value());
    case FailureRole:
        return job.state.message();
    case DetailRole:
        return job.detail;
    case IndeterminateRole:
        return job.indeterminate;
    case RetryableRole:
        return job.spec.has_value()
            && (job.state.value() == TransferJob::State::Case::failed
                || job.state.value() == TransferJob::State::Case::cancelled);
    case JobRole:
        return QVariant::fromValue(job);
    default:
        return {};
    }
}

QHash<int, QByteArray> TransferListModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdRole, "id");
    names.insert(KindRole, "kind");
    names.insert(ProgressRole, "progress");
    names.insert(StateRole, "state");
    names.insert(FailureRole, "failure");
    names.insert(DetailRole, "detail");
    names.insert(IndeterminateRole, "indeterminate");
    names.insert(RetryableRole, "retryable");
    names.insert(JobRole, "job");
    return names;
}

int TransferListModel::rowOf(const QUuid &id) const
{
    for (int row = 0; row < m_jobs.size(); ++row) {
        if (m_jobs.at(row).id == id)
            return row;
    }
    return -1;
}

void TransferListModel::setJobs(const QList<TransferJob> &jobs)
{
    // Only once the summary and the rows both reflect the new list is summaryChanged emitted.
    m_summary.update(jobs, uptime());
    applyJobs(jobs);
    emit summaryChanged();
}

void TransferListModel::applyJobs(const QList<TransferJob> &jobs)
{
    // order[row] is the index in `jobs` of the job shown at that row.
    const QList<int> order = m_order.arrange(jobs);

    // Most changes are a row's progress or state: the same rows in the same order.
    bool sameRows = m_jobs.size() == jobs.size();
    for (qsizetype row = 0; sameRows && row < jobs.size(); ++row)
        sameRows = m_jobs.at(row).id == jobs.at(order.at(row)).id;
    if (sameRows) {
        updateChangedRows(jobs, order);
        return;
    }

    // Maps each id to its row in the new order; rows absent from it are the ones to remove.
    QHash<QUuid, int> newRows;
    newRows.reserve(jobs.size());
    for (qsizetype row = 0; row < order.size(); ++row)
        newRows.insert(jobs.at(order.at(row)).id, int(row));

    // Rows that left the list, from the bottom up so the rows above keep their numbers; a run
    // of them (the finished rows that were cleared) is one removal.
    for (int end = int(m_jobs.size()) - 1; end >= 0;) {
        if (newRows.contains(m_jobs.at(end).id)) {
            --end;
            continue;
        }
        // Widens the removal upward while the row above is also gone, so a contiguous run costs
        // one beginRemoveRows.
        int first = end;
        while (first > 0 && !newRows.contains(m_jobs.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, end);
        m_jobs.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }

    // After removals every kept row is in the new list, and reordering them into their relative
    // new order lets the insertions below land at their final rows.
    reorder(newRows);

    // Rows that arrived, at their place in the new order; a run of them (a batch) is one insertion.
    if (m_jobs.size() < jobs.size()) {
        QSet<QUuid> oldIds;
        oldIds.reserve(m_jobs.size());
        for (const TransferJob &job : std::as_const(m_jobs))
            oldIds.insert(job.id);
        // Kept rows are already in new relative order, so each one sits at its row. For example,
        // kept [A, C] and new order [A, B, C, D]: B is inserted at 1, then D at 3.
        for (int row = 0; row < order.size();) {
            if (oldIds.contains(jobs.at(order.at(row)).id)) {
                ++row;
                continue;
            }
            int end = row + 1;
            while (end < order.size() && !oldIds.contains(jobs.at(order.at(end)).id))
                ++end;
            beginInsertRows({}, row, end - 1);
            // Default rows are inserted and then overwritten, all between beginInsertRows and
            // endInsertRows.
            m_jobs.insert(row, end - row, TransferJob());
            for (int at = row; at < end; ++at)
                m_jobs[at] = jobs.at(order.at(at));
            endInsertRows();
            row = end;
        }
    }
    // Catches kept rows whose contents changed; the rows just inserted already equal their jobs
    // and emit nothing.
    updateChangedRows(jobs, order);
}

void TransferListModel::reorder(const QHash<QUuid, int> &newRows)
{
    // Every row left is in newRows here, so the default 0 of value() is not taken. The targets may
    // have gaps where new rows will go.
    QList<int> wanted(m_jobs.size());
    for (qsizetype row = 0; row < m_jobs.size(); ++row)
        wanted[row] = newRows.value(m_jobs.at(row).id);
    // Already ascending means the relative order is right, and no layout signals are sent.
    if (std::is_sorted(wanted.cbegin(), wanted.cend()))
        return;
    // A row that finished moves below the rows still to come: a change of layout, which keeps
    // the view's scroll position and whatever index it holds on to.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<int> byWanted(m_jobs.size());
    std::iota(byWanted.begin(), byWanted.end(), 0);
    // byWanted[k] is the current row that moves to position k. rowAfter inverts it and compacts
    // the gaps: wanted [5, 0, 3] gives byWanted [1, 2, 0] and rowAfter [2, 0, 1].
    std::sort(byWanted.begin(), byWanted.end(), [&wanted](int a, int b) { return wanted.at(a) < wanted.at(b); });
    QList<int> rowAfter(m_jobs.size());
    QList<TransferJob> sorted;
    sorted.reserve(m_jobs.size());
    for (qsizetype row = 0; row < byWanted.size(); ++row) {
        rowAfter[byWanted.at(row)] = int(row);
        sorted.append(std::move(m_jobs[byWanted.at(row)]));
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after.append(index.isValid() && index.row() < rowAfter.size() ? this->index(rowAfter.at(index.row())) : QModelIndex());
    m_jobs = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TransferListModel::updateChangedRows(const QList<TransferJob> &jobs, const QList<int> &order)
{
    for (qsizetype row = 0; row < order.size(); ++row) {
        const TransferJob &job = jobs.at(order.at(row));
        // Only rows that differ emit dataChanged, so a progress tick repaints one row.
        if (!(m_jobs.at(row) == job)) {
            m_jobs[row] = job;
            emit dataChanged(index(int(row)), index(int(row)));
        }
    }
}
