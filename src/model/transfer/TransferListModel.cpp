#include "model/transfer/TransferListModel.h"

#include "model/AppModel.h"

#include <QSet>

#include <algorithm>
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
    m_summary.update(jobs, std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    applyJobs(jobs);
    emit summaryChanged();
}

void TransferListModel::applyJobs(const QList<TransferJob> &jobs)
{
    QList<TransferJob> shown;
    shown.reserve(jobs.size());
    for (const int row : m_order.arrange(jobs))
        shown.append(jobs.at(row));

    // Most changes are a row's progress or state: the same rows in the same order.
    const bool sameRows = m_jobs.size() == shown.size()
        && std::equal(m_jobs.cbegin(), m_jobs.cend(), shown.cbegin(),
                      [](const TransferJob &a, const TransferJob &b) { return a.id == b.id; });
    if (sameRows) {
        updateChangedRows(shown);
        return;
    }

    QHash<QUuid, int> newRows;
    newRows.reserve(shown.size());
    for (int row = 0; row < shown.size(); ++row)
        newRows.insert(shown.at(row).id, row);

    // Rows that left the list, from the bottom up so the rows above keep their numbers; a run
    // of them (the finished rows that were cleared) is one removal.
    for (int end = int(m_jobs.size()) - 1; end >= 0;) {
        if (newRows.contains(m_jobs.at(end).id)) {
            --end;
            continue;
        }
        int first = end;
        while (first > 0 && !newRows.contains(m_jobs.at(first - 1).id))
            --first;
        beginRemoveRows({}, first, end);
        m_jobs.remove(first, end - first + 1);
        endRemoveRows();
        end = first - 1;
    }

    reorder(newRows);

    // Rows that arrived, at their place in the new order; a run of them (a batch) is one insertion.
    QSet<QUuid> oldIds;
    for (const TransferJob &job : std::as_const(m_jobs))
        oldIds.insert(job.id);
    for (int row = 0; row < shown.size();) {
        if (oldIds.contains(shown.at(row).id)) {
            ++row;
            continue;
        }
        int end = row + 1;
        while (end < shown.size() && !oldIds.contains(shown.at(end).id))
            ++end;
        beginInsertRows({}, row, end - 1);
        m_jobs.insert(row, end - row, TransferJob());
        std::copy(shown.cbegin() + row, shown.cbegin() + end, m_jobs.begin() + row);
        endInsertRows();
        row = end;
    }
    updateChangedRows(shown);
}

void TransferListModel::reorder(const QHash<QUuid, int> &newRows)
{
    const bool inOrder = std::is_sorted(m_jobs.cbegin(), m_jobs.cend(), [&newRows](const TransferJob &a, const TransferJob &b) {
        return newRows.value(a.id) < newRows.value(b.id);
    });
    if (inOrder)
        return;
    // A row that finished moves below the rows still to come: a change of layout, which keeps
    // the view's scroll position and whatever index it holds on to.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QList<TransferJob> sorted = m_jobs;
    std::stable_sort(sorted.begin(), sorted.end(), [&newRows](const TransferJob &a, const TransferJob &b) {
        return newRows.value(a.id) < newRows.value(b.id);
    });
    QHash<QUuid, int> sortedRows;
    for (int row = 0; row < sorted.size(); ++row)
        sortedRows.insert(sorted.at(row).id, row);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    for (const QModelIndex &index : before)
        after.append(index.isValid() && index.row() < m_jobs.size()
                         ? this->index(sortedRows.value(m_jobs.at(index.row()).id))
                         : QModelIndex());
    m_jobs = std::move(sorted);
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TransferListModel::updateChangedRows(const QList<TransferJob> &jobs)
{
    for (int row = 0; row < jobs.size(); ++row) {
        if (!(m_jobs.at(row) == jobs.at(row))) {
            m_jobs[row] = jobs.at(row);
            emit dataChanged(index(row), index(row));
        }
    }
}
