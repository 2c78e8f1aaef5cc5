/*
 * Builds one side of the file browser. From top to bottom it has a title row of buttons, a slot
 * for an accessory widget, a path row with up and shortcuts, a filter field, a stack holding a
 * table and a thumbnail grid, an overlay panel and a footer. Both views show one FileSortProxy
 * over one FileTableModel and share one selection model. The owner pushes state in through the
 * setters. User actions go back out through the FilePaneActions callbacks, and a control or menu
 * entry is left out or does nothing when its callback is empty. The selected paths live in
 * m_selection. applySelectionToView copies them into the views with m_syncing raised, so
 * viewSelectionChanged ignores that echo and only user changes emit selectionEdited.
 */
#include "ui/FilePane.h"

#include "common/ShownName.h"
#include "model/SelectionOrder.h"
#include "platform/PlatformTexts.h"
#include "ui/ColumnFit.h"
#include "ui/ElidedLabel.h"
#include "ui/FileGridView.h"
#include "ui/FileSortProxy.h"
#include "ui/FileTableModel.h"
#include "ui/FileTableView.h"
#include "ui/Icons.h"
#include "ui/NameDialog.h"
#include "ui/Spinner.h"
#include "ui/Texts.h"
#include "ui/UnavailablePanel.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSettings>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Where each pane remembers whether it shows the grid.
QString gridSettingKey(FilePane::Side side)
{
    // Any side other than android reads and writes the computer key.
    return side == FilePane::Side::android ? QStringLiteral("phonePane/grid") : QStringLiteral("computerPane/grid");
}

QSettings paneSettings()
{
    // A fresh settings object on each call; the grid choice is read at construction and written
    // when it changes.
    return QSettings(QStringLiteral("tessary"), QStringLiteral("panes"));
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

FilePane::FilePane(Side side, FilePaneActions actions, QWidget *parent)
    : QWidget(parent), m_side(side), m_actions(std::move(actions)), m_titleIcon(new QLabel(this)),
      m_title(new QLabel(this)), m_spinner(new Spinner(14, this)), m_accessorySlot(new QVBoxLayout),
      m_shortcutMenu(new QMenu(this)), m_path(new ElidedLabel(this)), m_filter(new QLineEdit(this)),
      m_model(new FileTableModel(this)), m_proxy(new FileSortProxy(this)),
      m_table(new FileTableView(this)), m_grid(new FileGridView(this)), m_views(new QStackedWidget(this)),
      m_footer(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 6);
    layout->setSpacing(6);

    // Title row.
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(m_titleIcon);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.1);
    m_title->setFont(titleFont);
    m_title->setObjectName(QStringLiteral("paneTitle"));
    m_title->setTextFormat(Qt::PlainText);
    titleRow->addWidget(m_title);
    titleRow->addStretch(1);
    m_spinner->hide();
    titleRow->addWidget(m_spinner);
    QToolButton *newFolder = iconButton(QStringLiteral("folder.badge.plus"), QStringLiteral("New folder"));
    connect(newFolder, &QToolButton::clicked, this, &FilePane::openNewFolderDialog);
    titleRow->addWidget(newFolder);
    m_viewToggle = iconButton(QStringLiteral("square.grid.2x2"), QStringLiteral("Show as Thumbnails"));
    m_viewToggle->setCheckable(true);
    // The click flips the view; setGridShown then brings the button's checked state, icon and
    // tooltip in line.
    connect(m_viewToggle, &QToolButton::clicked, this, [this] { setGridShown(!gridShown()); });
    titleRow->addWidget(m_viewToggle);
    if (m_actions.onReveal) {
        // The reveal button exists only when an onReveal callback was given.
        m_reveal = iconButton(QStringLiteral("magnifyingglass"), platformText(PlatformText::showInFileBrowser));
        connect(m_reveal, &QToolButton::clicked, this, [this] { m_actions.onReveal(); });
        titleRow->addWidget(m_reveal);
    }
    QToolButton *refresh = iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"));
    // The refresh button always shows, but does nothing without an onRefresh callback.
    connect(refresh, &QToolButton::clicked, this, [this] {
        if (m_actions.onRefresh)
            m_actions.onRefresh();
    });
    titleRow->addWidget(refresh);
    layout->addLayout(titleRow);

    // Header accessory (drive bar or storage switcher).
    m_accessorySlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_accessorySlot);

    // Path row.
    auto *pathRow = new QHBoxLayout;
    m_up = new QToolButton(this);
    m_up->setIcon(Icons::icon(QStringLiteral("chevron.up")));
    m_up->setToolTip(QStringLiteral("Go to parent folder"));
    m_up->setAccessibleName(QStringLiteral("Go to parent folder"));
    connect(m_up, &QToolButton::clicked, this, &FilePane::goUp);
    pathRow->addWidget(m_up);
    m_shortcuts = iconButton(QStringLiteral("star"), QStringLiteral("Shortcuts"));
    m_shortcuts->setMenu(m_shortcutMenu);
    m_shortcuts->setPopupMode(QToolButton::InstantPopup);
    m_shortcuts->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    pathRow->addWidget(m_shortcuts);
    m_path->setForegroundRole(QPalette::PlaceholderText);
    m_path->setObjectName(QStringLiteral("pathText"));
    pathRow->addWidget(m_path, 1);
    layout->addLayout(pathRow);

    // Filter field.
    m_filter->setPlaceholderText(QStringLiteral("Filter this folder"));
    m_filter->setAccessibleName(QStringLiteral("Filter this folder"));
    // The field's icons are buttons too: each needs a text a screen reader can say.
    QAction *filterIcon = m_filter->addAction(Icons::icon(QStringLiteral("line.3.horizontal.decrease")),
                                              QLineEdit::LeadingPosition);
    filterIcon->setText(QStringLiteral("Filter"));
    // QWidget::setFocus is overloaded; qOverload<> picks the form without arguments so it fits
    // triggered.
    connect(filterIcon, &QAction::triggered, m_filter, qOverload<>(&QWidget::setFocus));
    m_clearFilter = m_filter->addAction(Icons::icon(QStringLiteral("xmark.circle.fill")), QLineEdit::TrailingPosition);
    m_clearFilter->setText(QStringLiteral("Clear filter"));
    m_clearFilter->setToolTip(QStringLiteral("Clear"));
    m_clearFilter->setVisible(false);
    connect(m_clearFilter, &QAction::triggered, m_filter, &QLineEdit::clear);
    // The search is set with m_syncing raised, so selection changes caused by rows leaving the
    // proxy do not shrink m_selection. The kept selection is then reapplied to the rows still
    // shown. The overlay may switch to No matches, and the column widths are refitted to the new
    // rows.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearFilter->setVisible(!text.isEmpty());
        {
            QScopedValueRollback guard(m_syncing, true);
            m_proxy->setSearch(text);
        }
        applySelectionToView();
        refreshOverlay();
        fitColumnWidths();
    });
    // Lets eventFilter take Escape in the field.
    m_filter->installEventFilter(this);
    layout->addWidget(m_filter);

    // Table.
    layout->addWidget(divider(this));
    m_proxy->setSourceModel(m_model);
    m_table->setModel(m_proxy);
    // A new pane starts sorted by name, ascending.
    m_table->sortByColumn(FileTableModel::NameColumn, Qt::AscendingOrder);
    // Name takes what Size and Modified leave (fitColumns shares the width out).
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(FileTableModel::NameColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(FileTableModel::SizeColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(FileTableModel::ModifiedColumn, QHeaderView::Fixed);
    // These sizes hold until fitColumnWidths first runs on a resize or a new set of rows.
    header->setMinimumSectionSize(60);
    header->resizeSection(FileTableModel::SizeColumn, 80);
    header->resizeSection(FileTableModel::ModifiedColumn, 130);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_table, &QWidget::customContextMenuRequested, this, &FilePane::showContextMenu);
    connect(m_table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && m_actions.onOpen)
            m_actions.onOpen(index.data(FileTableModel::PathRole).toString());
    });
    connect(m_table, &FileTableView::openRequested, this, &FilePane::openSelection);
    connect(m_table, &FileTableView::renameRequested, this, [this] {
        // Rename needs exactly one selected item. A selected path no longer among the model's
        // items does nothing.
        if (m_selection.size() != 1 || !m_actions.onRename)
            return;
        if (const std::optional<FileEntry> entry = entryForPath(*m_selection.begin()))
            openRenameDialog(*entry);
    });
    connect(m_table, &FileTableView::upRequested, this, &FilePane::goUp);
    connect(m_table, &FileTableView::previewRequested, this, &FilePane::previewSelection);
    connect(m_table, &FileTableView::deleteRequested, this, [this] {
        if (m_actions.onDelete && !m_selection.isEmpty())
            confirmDelete(QStringList(m_selection.begin(), m_selection.end()));
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &FilePane::viewSelectionChanged);
    // The pressed row's entry and the whole selection go to the callback; without one no drag data
    // is made.
    m_table->makeDrag = [this](const QModelIndex &index) -> QMimeData * {
        if (!m_actions.makeDrag)
            return nullptr;
        return m_actions.makeDrag(index.data(FileTableModel::EntryRole).value<FileEntry>(), m_selection);
    };
    // A drop on a row goes to onDropOnRow with that row's entry and counts as taken. Without that
    // callback it is refused. A drop on empty space gives onDropOnPane's own answer, or false when
    // there is none.
    m_table->drop = [this](const QMimeData *data, const QModelIndex &index) {
        if (index.isValid()) {
            if (!m_actions.onDropOnRow)
                return false;
            m_actions.onDropOnRow(data, index.data(FileTableModel::EntryRole).value<FileEntry>());
            return true;
        }
        return m_actions.onDropOnPane && m_actions.onDropOnPane(data);
    };
    m_views->addWidget(m_table);
    m_views->addWidget(m_grid);
    // connectGrid runs after the proxy has its source model and the table its selection model,
    // both of which it reuses.
    connectGrid();
    layout->addWidget(m_views, 1);

    // The overlay starts on the table's viewport; setGridShown moves it to whichever view is
    // shown.
    m_overlay = new UnavailablePanel(m_table->viewport());
    m_overlay->setAction(QString());
    connect(m_overlay, &UnavailablePanel::actionTriggered, this, [this] {
        if (m_actions.onErrorAction)
            m_actions.onErrorAction();
    });
    // Both viewports report resizes, so the overlay keeps covering the shown view and the columns
    // are refitted.
    m_table->viewport()->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);

    // Footer.
    layout->addWidget(divider(this));
    m_footer->setForegroundRole(QPalette::PlaceholderText);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setTextFormat(Qt::PlainText);
    layout->addWidget(m_footer);

    refreshOverlay();
    refreshFooter();
    // This runs last because setGridShown uses the overlay, the toggle button and the shared
    // selection model built above.
    setGridShown(paneSettings().value(gridSettingKey(m_side), false).toBool());
}

void FilePane::connectGrid()
{
    // The grid shows each proxy row's name cell, so its items are the same rows as the table's.
    m_grid->setModel(m_proxy);
    m_grid->setModelColumn(FileTableModel::NameColumn);
    // One selection for both views: switching keeps it, and the pane reads one.
    QItemSelectionModel *own = m_grid->selectionModel();
    // setModel gave the grid its own selection model. It is replaced by the table's and deleted by
    // hand, because setSelectionModel does not delete the old one. This must come after setModel,
    // which would make a new one again.
    m_grid->setSelectionModel(m_table->selectionModel());
    delete own;
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { showContextMenuIn(m_grid, pos); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && m_actions.onOpen)
            m_actions.onOpen(index.data(FileTableModel::PathRole).toString());
    });
    connect(m_grid, &FileGridView::openRequested, this, &FilePane::openSelection);
    // Rename and delete from the grid re-emit the table's signals, so both views share the
    // handlers connected in the constructor.
    connect(m_grid, &FileGridView::renameRequested, m_table, &FileTableView::renameRequested);
    connect(m_grid, &FileGridView::upRequested, this, &FilePane::goUp);
    connect(m_grid, &FileGridView::previewRequested, this, &FilePane::previewSelection);
    connect(m_grid, &FileGridView::deleteRequested, m_table, &FileTableView::deleteRequested);
    // The grid reuses the table's drag and drop functors, called at drag time.
    m_grid->makeDrag = [this](const QModelIndex &index) { return m_table->makeDrag(index); };
    m_grid->drop = [this](const QMimeData *data, const QModelIndex &index) { return m_table->drop(data, index); };
}

void FilePane::setThumbnailLoader(ThumbnailLoader *loader)
{
    m_model->setThumbnailLoader(loader);
}

bool FilePane::gridShown() const
{
    return m_views->currentWidget() == m_grid;
}

QAbstractItemView *FilePane::currentView() const
{
    return gridShown() ? static_cast<QAbstractItemView *>(m_grid) : m_table;
}

void FilePane::setGridShown(bool shown)
{
    // Focus is read before the switch so it can move to the newly shown view.
    const bool hadFocus = currentView()->hasFocus();
    m_views->setCurrentWidget(shown ? static_cast<QWidget *>(m_grid) : m_table);
    // Reparenting hides the overlay. refreshOverlay below shows it again if it is needed and sizes
    // it to the new viewport.
    m_overlay->setParent(currentView()->viewport());
    QSettings settings = paneSettings();
    // The setting is written only when it differs from what is stored.
    if (settings.value(gridSettingKey(m_side), false).toBool() != shown)
        settings.setValue(gridSettingKey(m_side), shown);
    refreshViewToggle();
    applySelectionToView();
    refreshOverlay();
    // The shared current index is scrolled into view in the new view.
    if (const QModelIndex current = m_table->selectionModel()->currentIndex(); current.isValid())
        currentView()->scrollTo(current);
    if (hadFocus)
        currentView()->setFocus();
}

void FilePane::refreshViewToggle()
{
    const bool grid = gridShown();
    m_viewToggle->setChecked(grid);
    m_viewToggle->setIcon(Icons::icon(grid ? QStringLiteral("list.bullet") : QStringLiteral("square.grid.2x2")));
    const QString help = grid ? QStringLiteral("Show as List") : QStringLiteral("Show as Thumbnails");
    m_viewToggle->setToolTip(help);
    m_viewToggle->setAccessibleName(help);
}

QToolButton *FilePane::iconButton(const QString &symbol, const QString &help)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setIcon(Icons::icon(symbol));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

void FilePane::setTitle(const QString &title)
{
    m_title->setText(title);
}

QString FilePane::title() const
{
    return m_title->text();
}

void FilePane::setIcon(const QString &symbol)
{
    m_titleIcon->setPixmap(Icons::icon(symbol).pixmap(18, 18));
}

void FilePane::setPathText(const QString &path)
{
    // Repeating the same path keeps the filter; a new path clears it.
    if (path == m_pathText)
        return;
    m_pathText = path;
    m_path->setFullText(shownName(path));
    m_filter->clear();
}

void FilePane::setItems(const QList<FileEntry> &items)
{
    m_items = items;
    showRows();
}

void FilePane::showRows()
{
    {
        // Resetting the model's rows emits selection changes; the guard keeps them from emptying
        // m_selection or emitting selectionEdited.
        QScopedValueRollback guard(m_syncing, true);
        // A folder that cannot be read shows its reason alone, not what it held before.
        m_model->setItems(m_error || m_guide ? QList<FileEntry>() : m_items);
    }
    applySelectionToView();
    refreshOverlay();
    fitColumnWidths();
}

void FilePane::setSelection(const QSet<QString> &paths)
{
    // An equal set changes nothing in the views.
    if (paths == m_selection)
        return;
    m_selection = paths;
    applySelectionToView();
}

void FilePane::setLoading(bool loading)
{
    m_loading = loading;
    m_spinner->setVisible(loading);
    refreshOverlay();
}

void FilePane::setErrorText(const std::optional<QString> &error)
{
    // Rows are reset only when an error appears or goes away. For example, an error changing from
    // one text to another only updates the overlay. Going from no error to one empties the model.
    const bool rowsChange = error.has_value() != m_error.has_value();
    m_error = error;
    if (rowsChange)
        showRows();
    else
        refreshOverlay();
}

void FilePane::setGuide(const std::optional<PaneGuide> &guide)
{
    if (guide == m_guide)
        return;
    // As with errors, a guide that only changes its content keeps the rows and just refreshes the
    // overlay.
    const bool rowsChange = guide.has_value() != m_guide.has_value();
    m_guide = guide;
    if (rowsChange)
        showRows();
    else
        refreshOverlay();
}

void FilePane::setCanGoUp(bool canGoUp)
{
    m_up->setEnabled(canGoUp);
}

void FilePane::setQuickLinks(const QList<QuickLink> &links)
{
    // The menu's old entries are removed and rebuilt from the new links.
    m_shortcutMenu->clear();
    for (const QuickLink &link : links) {
        QAction *action = m_shortcutMenu->addAction(Icons::icon(link.icon), link.title);
        const QString path = link.path;
        connect(action, &QAction::triggered, this, [this, path] {
            if (m_actions.onQuickLink)
                m_actions.onQuickLink(path);
        });
    }
}

void FilePane::setHeaderAccessory(QWidget *accessory)
{
    // Each call adds below what is already in the slot; nothing earlier is removed.
    m_accessorySlot->addWidget(accessory);
}

QString FilePane::footerText() const
{
    return m_footer->text();
}

QStringList FilePane::shownNames() const
{
    QStringList names;
    // Names are read in the proxy's order, that is after the filter and the sort.
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        names << m_proxy->index(row, FileTableModel::NameColumn).data().toString();
    return names;
}

QStringList FilePane::shownSizes() const
{
    QStringList sizes;
    // Sizes come as the Size column displays them, in the proxy's order.
    for (int row = 0; row < m_proxy->rowCount(); ++row)
        sizes << m_proxy->index(row, FileTableModel::SizeColumn).data().toString();
    return sizes;
}

std::optional<QString> FilePane::overlayTitle() const
{
    // No title while the overlay is hidden.
    if (m_overlay->isHidden())
        return std::nullopt;
    return m_overlay->title();
}

void FilePane::sortBy(int column, Qt::SortOrder order)
{
    m_table->sortByColumn(column, order);
}

void FilePane::applySelectionToView()
{
    // While raised, the selection changes made here do not feed back through viewSelectionChanged.
    QScopedValueRollback guard(m_syncing, true);
    // Nothing selected (the usual case after a reload) needs no walk over every row.
    if (m_selection.isEmpty()) {
        m_table->selectionModel()->clearSelection();
        refreshFooter();
        return;
    }
    QItemSelection selection;
    // Each match is selected from the first to the last column, so the table highlights whole rows
    // and the grid its name cell.
    const int last = m_proxy->columnCount() - 1;
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        const QModelIndex index = m_proxy->index(row, 0);
        // Paths outside the shown rows stay in m_selection. For example, with {a, b} selected and
        // the filter hiding b, only a is highlighted, and the footer still counts 2.
        if (m_selection.contains(index.data(FileTableModel::PathRole).toString()))
            selection.select(index, m_proxy->index(row, last));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    refreshFooter();
}

void FilePane::viewSelectionChanged()
{
    if (m_syncing)
        return;
    // The grid selects a row's name alone, the table the whole row: a row counts either way.
    QSet<QString> paths;
    // Only name cells are counted, so a table row, which has several cells, adds its path once.
    for (const QModelIndex &index : m_table->selectionModel()->selectedIndexes()) {
        if (index.column() == FileTableModel::NameColumn)
            paths.insert(index.data(FileTableModel::PathRole).toString());
    }
    // An unchanged set emits nothing.
    if (paths == m_selection)
        return;
    m_selection = paths;
    refreshFooter();
    emit selectionEdited(m_selection);
}

void FilePane::refreshFooter()
{
    // Under a guide or an error the rows are empty, so the footer stays blank.
    if (m_error || m_guide)
        m_footer->clear();
    else
        m_footer->setText(Texts::footer(m_proxy->rowCount(), m_model->rowCount(), m_selection.size()));
}

void FilePane::refreshOverlay()
{
    // The steps are reset on every refresh, so they vanish as soon as the guide goes.
    m_overlay->setSteps(m_guide ? m_guide->steps : QStringList());
    // A guide wins over an error, and an error over an empty listing; otherwise the overlay hides.
    if (m_guide) {
        m_overlay->setContent(QStringLiteral("exclamationmark.triangle"), m_guide->title, m_guide->text);
        m_overlay->setAction(QString());
        m_overlay->setDescriptionSelectable(true);
        m_overlay->show();
    } else if (m_error) {
        m_overlay->setContent(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Can't open folder"), *m_error);
        // The action button shows only when the owner gave an error callback.
        m_overlay->setAction(m_actions.onErrorAction ? m_actions.errorActionTitle : QString());
        m_overlay->setDescriptionSelectable(true);
        m_overlay->show();
    } else if (!m_loading && m_proxy->rowCount() == 0) {
        // An empty search means the folder itself is empty; otherwise the filter matched nothing.
        if (m_proxy->search().isEmpty())
            m_overlay->setContent(QStringLiteral("tray"), QStringLiteral("Empty folder"), QString());
        else
            m_overlay->setContent(QStringLiteral("magnifyingglass"), QStringLiteral("No matches"), QString());
        m_overlay->setAction(QString());
        m_overlay->show();
    } else {
        m_overlay->hide();
    }
    // The overlay is sized to the current viewport on every refresh.
    placeOverlay();
    refreshFooter();
}

void FilePane::placeOverlay()
{
    m_overlay->setGeometry(currentView()->viewport()->rect());
}

bool FilePane::eventFilter(QObject *watched, QEvent *event)
{
    // Escape in a filter that holds text clears it, before anything else would take the key.
    if (watched == m_filter && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_filter->text().isEmpty()) {
        // ShortcutOverride is accepted so no window shortcut on Escape takes the key first; the
        // field is cleared when the KeyPress arrives. With an empty field, Escape passes on
        // untouched.
        if (event->type() == QEvent::KeyPress)
            m_filter->clear();
        event->accept();
        return true;
    }
    if ((watched == m_table->viewport() || watched == m_grid->viewport()) && event->type() == QEvent::Resize) {
        placeOverlay();
        fitColumnWidths();
    }
    return QWidget::eventFilter(watched, event);
}

void FilePane::fitColumnWidths()
{
    QHeaderView *header = m_table->horizontalHeader();
    // A fixed column's need is its content width held within bounds: with Size bounds of 60 to
    // 120, a content width of 140 gives 120 and one of 40 gives 60.
    auto need = [this](int column, int low, int high) { return std::clamp(m_table->contentWidth(column), low, high); };
    const int nameNeed = m_table->contentWidth(FileTableModel::NameColumn);
    const int sizeNeed = need(FileTableModel::SizeColumn, 60, 120);
    const int modifiedNeed = need(FileTableModel::ModifiedColumn, 100, 160);
    // Each fixed column passes its need and a width of at least its default: a Size need of 70
    // passes {70, 80}, a need of 100 passes {100, 100}. Only Size and Modified are resized; Name
    // stretches over the rest.
    const ColumnWidths widths = fitColumns(m_table->viewport()->width(), nameNeed, {sizeNeed, std::max(80, sizeNeed)},
                                           {modifiedNeed, std::max(130, modifiedNeed)});
    header->resizeSection(FileTableModel::SizeColumn, widths.size);
    header->resizeSection(FileTableModel::ModifiedColumn, widths.modified);
}

void FilePane::goUp()
{
    // Keys reach this as well, so the disabled state of the up button is checked, not just its
    // clicks.
    if (m_up->isEnabled() && m_actions.onUp)
        m_actions.onUp();
}

std::optional<FileEntry> FilePane::entryForPath(const QString &path) const
{
    // Only the model's current rows are searched, so under an error or a guide nothing is found.
    for (const FileEntry &entry : m_model->items())
        if (entry.path == path)
            return entry;
    return std::nullopt;
}

void FilePane::openSelection()
{
    if (m_selection.isEmpty() || !m_actions.onOpen)
        return;
    // Only one path is opened, the first in the set's iteration order.
    m_actions.onOpen(*m_selection.begin());
}

void FilePane::previewSelection()
{
    // Preview needs exactly one selected item and a callback.
    if (m_selection.size() == 1 && m_actions.onQuickLookItem)
        m_actions.onQuickLookItem(*m_selection.begin());
}

void FilePane::openNewFolderDialog()
{
    auto *dialog = new NameDialog(QStringLiteral("New Folder"), QStringLiteral("Folder name"),
                                  QStringLiteral("Create"), QString(), this);
    dialog->setObjectName(QStringLiteral("newFolderDialog"));
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        // The name is trimmed; an empty result creates nothing.
        const QString name = dialog->trimmedText();
        if (!name.isEmpty() && m_actions.onNewFolder)
            m_actions.onNewFolder(name);
    });
    dialog->open();
}

void FilePane::openRenameDialog(const FileEntry &entry)
{
    auto *dialog = new NameDialog(QStringLiteral("Rename"), QStringLiteral("New name"),
                                  QStringLiteral("Rename"), shownName(entry.name), this);
    dialog->setObjectName(QStringLiteral("renameDialog"));
    // The entry is copied into the lambda, so the rename uses it as it was when the dialog opened.
    connect(dialog, &QDialog::accepted, this, [this, dialog, entry] {
        const QString name = nameFromShown(dialog->trimmedText(), entry.name);
        if (!name.isEmpty() && m_actions.onRename)
            m_actions.onRename(entry, name);
    });
    dialog->open();
}

void FilePane::confirmDelete(const QStringList &paths)
{
    // The phone side says Delete and the other side Move to Trash; only the wording differs here,
    // and both call onDelete.
    const bool phone = m_side == Side::android;
    auto *box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("deleteConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    // The question is the box's text, shown whole; a window manager cuts a long window title.
    box->setWindowTitle(phone ? QStringLiteral("Delete") : QStringLiteral("Move to Trash"));
    box->setText(Texts::deleteTitle(phone, paths.size()));
    QPushButton *destroy = box->addButton(phone ? QStringLiteral("Delete") : QStringLiteral("Move to Trash"),
                                          QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is the default, so Enter alone does not delete.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The paths are captured when the box opens, so later selection changes do not alter what is
    // deleted.
    connect(box, &QMessageBox::buttonClicked, this, [this, destroy, paths](QAbstractButton *button) {
        if (button == destroy && m_actions.onDelete)
            m_actions.onDelete(paths);
    });
    box->open();
}

QStringList FilePane::selectedOrClicked(const QModelIndex &clicked) const
{
    // A batch of several items runs in the order the pane lists them.
    if (!clicked.isValid())
        return inRowOrder(m_selection, m_items);
    const QString path = clicked.data(FileTableModel::PathRole).toString();
    if (m_selection.contains(path))
        return inRowOrder(m_selection, m_items);
    return {path};
}

QMenu *FilePane::buildContextMenu(const QStringList &paths)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool phone = m_side == Side::android;
    // Open and Preview are offered only for a single item.
    if (paths.size() == 1 && m_actions.onOpen) {
        const QString path = paths.first();
        menu->addAction(QStringLiteral("Open"), this, [this, path] { m_actions.onOpen(path); });
    }
    if (m_actions.onCopyToOther)
        menu->addAction(phone ? platformText(PlatformText::copyToComputer) : QStringLiteral("Copy to Phone"), this,
                        [this, paths] { m_actions.onCopyToOther(paths); });
    if (m_actions.onMoveToOther)
        menu->addAction(phone ? platformText(PlatformText::moveToComputer) : QStringLiteral("Move to Phone…"), this,
                        [this, paths] { m_actions.onMoveToOther(paths); });
    if (paths.size() == 1 && m_actions.onQuickLookItem) {
        const QString path = paths.first();
        menu->addAction(platformText(PlatformText::preview), this, [this, path] { m_actions.onQuickLookItem(path); });
    }
    // Showing items in the file browser is offered only on the computer side.
    if (!phone && m_actions.onRevealItems)
        menu->addAction(platformText(PlatformText::showInFileBrowser), this, [this, paths] { m_actions.onRevealItems(paths); });
    menu->addSeparator();
    if (paths.size() == 1 && m_actions.onRename) {
        // Rename appears only when the single path is still among the model's rows.
        if (const std::optional<FileEntry> entry = entryForPath(paths.first()))
            menu->addAction(QStringLiteral("Rename…"), this, [this, e = *entry] { openRenameDialog(e); });
    }
    if (m_actions.onDelete) {
        QAction *remove = menu->addAction(phone ? QStringLiteral("Delete…") : QStringLiteral("Move to Trash…"),
                                          this, [this, paths] { confirmDelete(paths); });
        remove->setIcon(Icons::icon(QStringLiteral("xmark.octagon.fill")));
    }
    return menu;
}

void FilePane::showContextMenu(const QPoint &pos)
{
    showContextMenuIn(m_table, pos);
}

void FilePane::showContextMenuIn(QAbstractItemView *view, const QPoint &pos)
{
    const QStringList paths = selectedOrClicked(view->indexAt(pos));
    // Nothing selected and no row clicked gives the view menu instead.
    if (!paths.isEmpty()) {
        buildContextMenu(paths)->popup(view->viewport()->mapToGlobal(pos));
        return;
    }
    buildViewMenu()->popup(view->viewport()->mapToGlobal(pos));
}

QMenu *FilePane::buildViewMenu()
{
    // Beside the rows: how the pane shows them, and their order (the grid has no header to click).
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool grid = gridShown();
    menu->addAction(grid ? QStringLiteral("View as List") : QStringLiteral("View as Thumbnails"), this,
                    [this, grid] { setGridShown(!grid); });
    menu->addSeparator();
    QHeaderView *header = m_table->horizontalHeader();
    const int sorted = header->sortIndicatorSection();
    const Qt::SortOrder order = header->sortIndicatorOrder();
    // One checkable entry per column, with the sorted column checked.
    for (const int column : {int(FileTableModel::NameColumn), int(FileTableModel::SizeColumn), int(FileTableModel::ModifiedColumn)}) {
        const QString title = QStringLiteral("Sort by ") + m_model->headerData(column, Qt::Horizontal).toString();
        // The sorted column and order are captured when the menu is built. For example, with Size
        // ascending, Sort by Size gives descending, and Sort by Name gives ascending.
        QAction *sort = menu->addAction(title, this, [this, column, sorted, order] {
            // The sorted column again reverses its direction, as a click on its header does.
            const bool reverse = column == sorted && order == Qt::AscendingOrder;
            sortBy(column, reverse ? Qt::DescendingOrder : Qt::AscendingOrder);
        });
        sort->setCheckable(true);
        sort->setChecked(column == sorted);
    }
    return menu;
}
