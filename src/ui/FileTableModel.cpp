/*
 * Holds one folder's entries as a three-column table model for the file panes. setItems replaces
 * the rows either with a model reset or with row-by-row edits from rowEdits, so attached views
 * keep their place. Name cells show a cached thumbnail when the loader wants the entry, else a
 * tinted folder or document icon, and painting such a cell asks the loader for its thumbnail.
 * thumbnailReady maps the loader's key back to a row through m_rowOfKey, rebuilt lazily after the
 * rows change, and repaints only that cell.
 */
#include "ui/FileTableModel.h"

#include "common/ByteCount.h"
#include "common/ShownName.h"
#include "ui/Icons.h"
#include "thumbnails/ThumbnailLoader.h"
#include "ui/RowEdits.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>

FileTableModel::FileTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void FileTableModel::setItems(const QList<FileEntry> &items)
{
    // An identical list emits nothing and leaves the lookup table as it is.
    if (items == m_items)
        return;
    // Marks m_rowOfKey stale; thumbnailReady rebuilds it before its next lookup.
    m_rowsChanged = true;
    // The rest of the folder's thumbnails load behind the rows in view.
    if (m_loader)
        m_loader->setFolder(items);
    // A reload that finds a few rows added, gone or changed (a copy landing in the shown
    // folder) edits just those rows: the view keeps its scroll position and the sort proxy
    // places the new rows instead of sorting the folder again.
    const std::optional<QList<RowEdit>> edits = rowEdits(m_items, items, editLimit);
    // Without an edit list the whole model resets, which drops the views' selection and scroll
    // position.
    if (!edits) {
        beginResetModel();
        m_items = items;
        endResetModel();
        return;
    }
    // Edits run in order: edit.row indexes m_items as earlier edits have left it, while edit.from
    // indexes the new list.
    for (const RowEdit &edit : *edits) {
        const int row = int(edit.row);
        switch (edit.kind) {
        case RowEdit::Kind::remove:
            beginRemoveRows({}, row, row);
            m_items.removeAt(row);
            endRemoveRows();
            break;
        case RowEdit::Kind::insert:
            beginInsertRows({}, row, row);
            m_items.insert(row, items.at(edit.from));
            endInsertRows();
            break;
        case RowEdit::Kind::change:
            m_items[row] = items.at(edit.from);
            // A change keeps the row count, so every column of the row is just repainted.
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
            break;
        }
    }
}

int FileTableModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_items.size());
}

int FileTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileTableModel::data(const QModelIndex &index, int role) const
{
    // Guards against indexes that outlive a removal.
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const FileEntry &e = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return shownName(e.name);
        case SizeColumn:
            // The raw byte count stays reachable through SizeRole, also for folders.
            return e.isDirectory ? QStringLiteral("--") : formatByteCount(e.size);
        case ModifiedColumn:
            return e.modified;
        }
        break;
    case Qt::ToolTipRole:
        if (index.column() == NameColumn)
            return shownName(e.name);
        break;
    case Qt::DecorationRole:
        if (index.column() == NameColumn)
            return decoration(e);
        break;
    case Qt::ForegroundRole:
        // Size and date text take the placeholder colour so names stand out.
        if (index.column() != NameColumn)
            return QApplication::palette().brush(QPalette::PlaceholderText);
        break;
    case PathRole:
        return e.path;
    case IsDirectoryRole:
        return e.isDirectory;
    case SizeRole:
        return e.size;
    case EntryRole:
        return QVariant::fromValue(e);
    }
    return {};
}

void FileTableModel::setThumbnailLoader(ThumbnailLoader *loader)
{
    if (m_loader == loader)
        return;
    // Cuts the old loader's ready signal so its late thumbnails cannot land in this model.
    if (m_loader)
        disconnect(m_loader, nullptr, this, nullptr);
    m_loader = loader;
    // Cached thumbnails and keys known to have none belong to the old loader.
    m_thumbnails.clear();
    m_withoutThumbnail.clear();
    if (m_loader) {
        connect(m_loader, &ThumbnailLoader::ready, this, &FileTableModel::thumbnailReady);
        m_loader->setFolder(m_items);
    }
    // Repaints every name cell so decoration asks the new loader again or falls back to icons.
    if (!m_items.isEmpty())
        emit dataChanged(index(0, NameColumn), index(rowCount() - 1, NameColumn), {Qt::DecorationRole});
}

bool FileTableModel::hasThumbnail(int row) const
{
    // The row must be within m_items; it is not checked.
    return m_thumbnails.contains(ThumbnailLoader::key(m_items.at(row)));
}

QVariant FileTableModel::decoration(const FileEntry &entry) const
{
    if (m_loader && m_loader->wants(entry)) {
        const QString key = ThumbnailLoader::key(entry);
        if (const QPixmap *thumbnail = m_thumbnails.object(key))
            return QIcon(*thumbnail);
        // Painted means in view: this row's thumbnail comes first.
        if (!m_withoutThumbnail.contains(key))
            m_loader->request(entry);
    }
    return entry.isDirectory
        ? Icons::tinted(QStringLiteral("folder.fill"), QApplication::palette().color(QPalette::Highlight))
        : Icons::tinted(QStringLiteral("doc"), QApplication::palette().color(QPalette::PlaceholderText));
}

void FileTableModel::thumbnailReady(const QString &key, const QImage &image)
{
    // The rebuild runs once per change of rows rather than on every arriving thumbnail.
    if (m_rowsChanged) {
        m_rowOfKey.clear();
        for (int row = 0; row < m_items.size(); ++row) {
            if (m_loader->wants(m_items.at(row)))
                m_rowOfKey.insert(ThumbnailLoader::key(m_items.at(row)), row);
        }
        m_rowsChanged = false;
    }
    const auto row = m_rowOfKey.constFind(key);
    // A thumbnail of a folder shown before.
    if (row == m_rowOfKey.cend())
        return;
    // A null image marks the entry as having no thumbnail, so decoration stops requesting it.
    if (image.isNull()) {
        m_withoutThumbnail.insert(key);
        return;
    }
    auto *pixmap = new QPixmap(QPixmap::fromImage(image));
    // The cost is the size in KiB of 4-byte pixels, at least 1: a 128x128 thumbnail costs
    // 128*128*4/1024 = 64.
    m_thumbnails.insert(key, pixmap, std::max<qsizetype>(1, qsizetype(pixmap->width()) * pixmap->height() * 4 / 1024));
    const QModelIndex at = index(*row, NameColumn);
    emit dataChanged(at, at, {Qt::DecorationRole});
}

QVariant FileTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("Name");
    case SizeColumn:
        return QStringLiteral("Size");
    case ModifiedColumn:
        return QStringLiteral("Modified");
    }
    return {};
}

Qt::ItemFlags FileTableModel::flags(const QModelIndex &index) const
{
    // The invalid index is the space beside the rows, where a drop goes into the pane's folder.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Every row takes drops: a folder row receives into itself, a file row into the pane's folder.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}
