// A pane's list and grid with thumbnails of this computer's images: images get thumbnails,
// other rows their icons; the grid shares the list's rows, sort, filter, selection, keys,
// drags and context menu; each side remembers its choice.
#include "Patience.h"

#include "SamplePhoto.h"

#include "thumbnails/ThumbnailLoader.h"
#include "ui/FileGridView.h"
#include "ui/FilePane.h"
#include "ui/FileTableModel.h"
#include "ui/FileTableView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Gathers the labels of a menu's actions in order, leaving out separators, so a test can compare
// the items as a plain list.
QStringList actionTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Scans the model's items for an exact name and returns its row, or -1 when no item has it; the
// first match wins. Lookups go by name because the model's sort decides the rows, not the order of
// m_entries.
int rowOf(FilePane &pane, const QString &name)
{
    const QList<FileEntry> &items = pane.model()->items();
    for (int row = 0; row < items.size(); ++row)
        if (items.at(row).name == name)
            return row;
    return -1;
}

} // namespace

// Each test builds its own FilePane over the entries init() writes. The three lists collect the
// paths the pane hands to its action callbacks, so a test can check which row a key or a drag
// acted on.
class ThumbnailPaneTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void imagesGetThumbnails();
    void gridSharesTheList();
    void gridIsRememberedPerSide();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<FileEntry> m_entries;
    QStringList m_opened;
    QStringList m_previewed;
    QStringList m_dragged;
};

// Runs before each test with a fresh temporary folder. It writes three 400×300 sample photos with
// seeds 1 to 3, so their bytes differ, plus a four-byte text file and a folder named album.jpg.
// The folder is prepended, so m_entries holds album.jpg, photo 1..3, notes.txt, and
// m_entries.at(1) is photo 1.jpg.
void ThumbnailPaneTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_entries.clear();
    m_opened.clear();
    m_previewed.clear();
    m_dragged.clear();
    for (int i = 1; i <= 3; ++i) {
        SamplePhotoOptions options;
        options.seed = i;
        options.width = 400;
        options.height = 300;
        const QString path = m_dir->filePath(QStringLiteral("photo %1.jpg").arg(i));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = samplePhoto(options);
        file.write(bytes);
        m_entries.append(FileEntry{QFileInfo(path).fileName(), path, false, bytes.size(), QStringLiteral("2026-12-13 10:00")});
    }
    const QString notes = m_dir->filePath(QStringLiteral("notes.txt"));
    QFile file(notes);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("text");
    m_entries.append(FileEntry{QStringLiteral("notes.txt"), notes, false, 4, QStringLiteral("2026-12-13 10:00")});
    // A folder with an image's name, flagged by its third field as no other entry is.
    // imagesGetThumbnails expects no thumbnail for it, so the pane must go by the entry's kind and
    // not by its name.
    QDir().mkdir(m_dir->filePath(QStringLiteral("album.jpg")));
    m_entries.prepend(FileEntry{QStringLiteral("album.jpg"), m_dir->filePath(QStringLiteral("album.jpg")), true, 0, QStringLiteral("2026-12-13 10:00")});
}

void ThumbnailPaneTest::cleanup()
{
    m_dir.reset();
}

// The spy is attached before setItems and show, so no answer that arrives while the pane first
// lays out its rows goes uncounted.
void ThumbnailPaneTest::imagesGetThumbnails()
{
    FilePaneActions actions;
    FilePane pane(FilePane::Side::mac, actions);
    ThumbnailLoader loader;
    pane.setThumbnailLoader(&loader);
    QSignalSpy answers(&loader, &ThumbnailLoader::ready);
    pane.setItems(m_entries);
    pane.resize(700, 500);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    // Three photos answer; the folder named like one and the text file are never asked for.
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), 3, kPatienceMs);
    for (int i = 1; i <= 3; ++i)
        QVERIFY(pane.model()->hasThumbnail(rowOf(pane, QStringLiteral("photo %1.jpg").arg(i))));
    QVERIFY(!pane.model()->hasThumbnail(rowOf(pane, QStringLiteral("notes.txt"))));
    QVERIFY(!pane.model()->hasThumbnail(rowOf(pane, QStringLiteral("album.jpg"))));
}

void ThumbnailPaneTest::gridSharesTheList()
{
    FilePaneActions actions;
    actions.onOpen = [this](const QString &path) { m_opened << path; };
    actions.onQuickLookItem = [this](const QString &path) { m_previewed << path; };
    actions.onDelete = [](const QStringList &) {};
    actions.makeDrag = [this](const FileEntry &entry, const QSet<QString> &) {
        m_dragged << entry.path;
        return new QMimeData;
    };
    FilePane pane(FilePane::Side::mac, actions);
    pane.setItems(m_entries);
    pane.resize(700, 500);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QVERIFY(!pane.gridShown());
    // A new mac pane starts in the list. One click on the toggle hides the table and shows the
    // grid, and the toggle's accessible name then offers the way back.
    QTest::mouseClick(pane.viewToggle(), Qt::LeftButton);
    QVERIFY(pane.gridShown());
    QVERIFY(pane.grid()->isVisible());
    QVERIFY(!pane.table()->isVisible());
    QCOMPARE(pane.viewToggle()->accessibleName(), QStringLiteral("Show as List"));

    // Sorted as the list: the folder first, then the files by name.
    QAbstractItemModel *rows = pane.grid()->model();
    // Reads the grid's model afresh at each call, so it reflects filter and sort changes made
    // after it is defined.
    const auto gridNames = [rows] {
        QStringList names;
        for (int row = 0; row < rows->rowCount(); ++row)
            names << rows->index(row, FileTableModel::NameColumn).data().toString();
        return names;
    };
    QCOMPARE(gridNames(), pane.shownNames());
    QCOMPARE(gridNames().first(), QStringLiteral("album.jpg"));
    // The filter "PHOTO 2" keeps only "photo 2.jpg", so matching ignores case.
    pane.filterField()->setText(QStringLiteral("PHOTO 2"));
    QCOMPARE(gridNames(), QStringList{QStringLiteral("photo 2.jpg")});
    pane.filterField()->clear();
    // The grid has no header: the menu beside the rows sorts, folders staying on top.
    QMenu *viewMenu = pane.buildViewMenu();
    QCOMPARE(actionTexts(viewMenu), (QStringList{QStringLiteral("View as List"), QStringLiteral("Sort by Name"),
                                                 QStringLiteral("Sort by Size"), QStringLiteral("Sort by Modified")}));
    viewMenu->actions().at(3)->trigger(); // Sort by Size
    delete viewMenu;
    // By size the folder still leads, then notes.txt, whose 4 bytes are fewer than any photo's.
    QCOMPARE(gridNames().first(), QStringLiteral("album.jpg"));
    QCOMPARE(gridNames().at(1), QStringLiteral("notes.txt"));
    pane.sortBy(FileTableModel::NameColumn, Qt::AscendingOrder);

    // A selection made in the grid is the pane's; one made by the owner shows in the grid.
    QSignalSpy edited(&pane, &FilePane::selectionEdited);
    const QModelIndex second = rows->index(2, FileTableModel::NameColumn);
    pane.grid()->setFocus();
    pane.grid()->selectionModel()->select(second, QItemSelectionModel::ClearAndSelect);
    pane.grid()->selectionModel()->setCurrentIndex(second, QItemSelectionModel::NoUpdate);
    QCOMPARE(pane.selection(), QSet<QString>{second.data(FileTableModel::PathRole).toString()});
    QVERIFY(!edited.isEmpty());
    pane.setSelection({m_entries.at(1).path});
    QVERIFY(pane.grid()->selectionModel()->isSelected(rows->index(1, FileTableModel::NameColumn)));
    // There are five entries in all: the three photos, notes.txt and the folder.
    QCOMPARE(pane.footerText(), QStringLiteral("1 of 5 selected"));

    // Keys: Return opens, Space previews the one row, Delete asks first.
    QTest::keyClick(pane.grid(), Qt::Key_Return);
    QCOMPARE(m_opened, QStringList{m_entries.at(1).path});
    QTest::keyClick(pane.grid(), Qt::Key_Space);
    QCOMPARE(m_previewed, QStringList{m_entries.at(1).path});
    // Delete does not call onDelete at once: it opens a confirmation box, which is waited for by
    // its object name and then rejected.
    QTest::keyClick(pane.grid(), Qt::Key_Delete);
    QTRY_VERIFY_WITH_TIMEOUT(pane.findChild<QMessageBox *>(QStringLiteral("deleteConfirmation")), kPatienceMs);
    pane.findChild<QMessageBox *>(QStringLiteral("deleteConfirmation"))->reject();

    // A drag carries what the pane's owner makes; the context menu is the list's.
    delete pane.grid()->makeDrag(rows->index(1, FileTableModel::NameColumn));
    QCOMPARE(m_dragged, QStringList{m_entries.at(1).path});
    QMenu *menu = pane.buildContextMenu(pane.selectedOrClicked(rows->index(1, FileTableModel::NameColumn)));
    QVERIFY(actionTexts(menu).contains(QStringLiteral("Open")));
    delete menu;

    // Back to the list with the selection kept.
    QTest::mouseClick(pane.viewToggle(), Qt::LeftButton);
    QVERIFY(!pane.gridShown());
    QCOMPARE(pane.table()->selectionModel()->selectedRows().size(), 1);
}

// The grid choice outlives the pane and is kept per side. An android pane destroyed with the grid
// shown makes the next android pane open in the grid, while a mac pane is untouched. Turning the
// grid off is remembered the same way, leaving the android side at the list.
void ThumbnailPaneTest::gridIsRememberedPerSide()
{
    {
        FilePane phone(FilePane::Side::android, FilePaneActions());
        phone.setGridShown(true);
    }
    FilePane phoneAgain(FilePane::Side::android, FilePaneActions());
    QVERIFY(phoneAgain.gridShown());
    FilePane computer(FilePane::Side::mac, FilePaneActions());
    QVERIFY(!computer.gridShown());
    phoneAgain.setGridShown(false);
    FilePane phoneOnceMore(FilePane::Side::android, FilePaneActions());
    QVERIFY(!phoneOnceMore.gridShown());
}

QTEST_MAIN(ThumbnailPaneTest)
#include "tst_thumbnailpane.moc"
