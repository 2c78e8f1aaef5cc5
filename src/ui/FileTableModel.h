#pragma once

#include "bridge/FileEntry.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QSet>

class ThumbnailLoader;

// The rows of one pane's folder, unsorted and unfiltered, as a three-column table:
// Name, Size ("--" for folders), Modified. With a thumbnail loader, an image's Name shows its
// thumbnail once made; only the thumbnails of rows recently shown are held (thumbnailCacheBytes),
// and a row shown again asks the loader, whose caches answer without reading the file again.
class FileTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { NameColumn, SizeColumn, ModifiedColumn, ColumnCount };
    enum Role { PathRole = Qt::UserRole + 1, IsDirectoryRole, SizeRole, EntryRole };

    explicit FileTableModel(QObject *parent = nullptr);

    // The rows in the panes' name order, as sortEntries leaves them. A list that differs by
    // up to editLimit rows added, removed or changed updates just those rows; any other
    // change resets the table.
    void setItems(const QList<FileEntry> &items);
    static constexpr qsizetype editLimit = 32;
    const QList<FileEntry> &items() const { return m_items; }
    const FileEntry &entry(int row) const { return m_items.at(row); }

    // Null: no thumbnails. The loader is told of each new folder and asked for shown rows.
    void setThumbnailLoader(ThumbnailLoader *loader);
    static constexpr int thumbnailCacheBytes = 48 * 1024 * 1024;
    // Whether the row's thumbnail is held now (for tests).
    bool hasThumbnail(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void thumbnailReady(const QString &key, const QImage &image);
    QVariant decoration(const FileEntry &entry) const;

    QList<FileEntry> m_items;
    QPointer<ThumbnailLoader> m_loader;
    mutable QCache<QString, QPixmap> m_thumbnails{thumbnailCacheBytes / 1024};
    QSet<QString> m_withoutThumbnail;
    // Each row's thumbnail key, made when a thumbnail arrives after the rows changed.
    mutable QHash<QString, int> m_rowOfKey;
    mutable bool m_rowsChanged = true;
};
