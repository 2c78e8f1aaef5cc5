/*
 * Keeps four window-modal message boxes in step with the model. Each model signal calls sync for
 * its kind, which opens a box when the value appears, updates its text while it stays and closes
 * it when it goes. A box's finished signal turns the pressed button into an index, and answered
 * maps that index back onto the model or into moveConfirmed or backupConfirmed. m_closing marks
 * closes made by sync itself, so they are not taken as answers.
 */
#include "ui/Prompts.h"

#include "model/AppModel.h"
#include "ui/Texts.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>

namespace {

QMessageBox::Icon iconFor(AppModel::MessageKind kind)
{
    // Only the information kind gets the information icon; every other kind is shown as a warning.
    return kind == AppModel::MessageKind::information ? QMessageBox::Information : QMessageBox::Warning;
}

// Names in the texts come from the phone and the disk: shown as typed, never as markup.
void showPlain(QMessageBox *box, const QString &text)
{
    box->setInformativeText(text);
    // The informative label is found by Qt's internal object name; if it is not found, the text
    // keeps QMessageBox's default format.
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        label->setTextFormat(Qt::PlainText);
}

} // namespace

Prompts::Prompts(AppModel *model, QWidget *window) : QObject(window), m_model(model), m_window(window)
{
    connect(model, &AppModel::messageChanged, this, [this] { sync(Kind::message); });
    connect(model, &AppModel::conflictChanged, this, [this] { sync(Kind::conflict); });
    connect(model, &AppModel::moveRequestChanged, this, [this] { sync(Kind::move); });
    connect(model, &AppModel::backupPlanChanged, this, [this] { sync(Kind::backup); });
    // Syncing each kind once here opens alerts for values already present before this object
    // existed.
    for (Kind kind : {Kind::message, Kind::conflict, Kind::move, Kind::backup})
        sync(kind);
}

QPointer<QMessageBox> &Prompts::slot(Kind kind)
{
    switch (kind) {
    case Kind::message:
        return m_message;
    case Kind::conflict:
        return m_conflict;
    case Kind::move:
        return m_move;
    case Kind::backup:
        break;
    }
    return m_backup;
}

void Prompts::sync(Kind kind)
{
    std::optional<std::pair<QString, QString>> content; // title, text
    QStringList buttons;                                  // the last one is the cancel button
    qsizetype returnAnswers = 0;                          // the button Return presses
    switch (kind) {
    case Kind::message:
        if (const auto message = m_model->message())
            content = std::pair(QStringLiteral("Tessary"), *message);
        buttons = {QStringLiteral("OK")};
        break;
    case Kind::conflict:
        if (const auto conflict = m_model->conflict())
            content = std::pair(QStringLiteral("Already exists"), Texts::conflictMessage(conflict->names, conflict->toPhone));
        buttons = {QStringLiteral("Replace"), QStringLiteral("Update"), QStringLiteral("Keep Both"), QStringLiteral("Skip"),
                   QStringLiteral("Cancel")};
        // A stray Return never replaces anything: it keeps both, which loses nothing.
        returnAnswers = 2;
        break;
    case Kind::move:
        if (const auto request = m_model->moveRequest())
            content = std::pair(QStringLiteral("Move files?"), Texts::moveMessage(request->paths.size(), request->toPhone));
        buttons = {QStringLiteral("Move"), QStringLiteral("Cancel")};
        break;
    case Kind::backup:
        if (const auto plan = m_model->backupPlan())
            content = std::pair(QStringLiteral("Back up photos?"), Texts::backupMessage(*plan));
        buttons = {QStringLiteral("Back Up"), QStringLiteral("Cancel")};
        break;
    }

    QPointer<QMessageBox> &box = slot(kind);
    // A cleared value closes the box. The slot is emptied first, and done emits finished at once
    // while m_closing is set, so the handler reports no answer; the guard then restores the flag.
    if (!content) {
        if (box) {
            QScopedValueRollback guard(m_closing, true);
            QMessageBox *closing = box;
            box = nullptr;
            closing->done(0);
            closing->deleteLater();
        }
        return;
    }
    // While the value stays, the open box is kept, and only its text, plus the icon for notices,
    // follows the model; title and buttons are not rebuilt.
    if (box) {
        showPlain(box, content->second);
        if (kind == Kind::message)
            box->setIcon(iconFor(m_model->messageKind()));
        return;
    }
    box = open(kind, content->first, content->second, buttons, returnAnswers);
}

QMessageBox *Prompts::open(Kind kind, const QString &title, const QString &text, const QStringList &buttons,
                           qsizetype returnAnswers)
{
    auto *box = new QMessageBox(m_window);
    box->setWindowTitle(title);
    box->setText(title);
    box->setTextFormat(Qt::PlainText);
    showPlain(box, text);
    box->setIcon(kind == Kind::message ? iconFor(m_model->messageKind()) : QMessageBox::Question);
    box->setWindowModality(Qt::WindowModal);
    // A bold heading over the text, and lines long enough that a path or a list of names
    // does not wrap after every other word.
    box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"
                                      "QLabel#qt_msgbox_informativelabel { min-width: 360px; }"));
    // The answer is told by which button was pressed, never by its text: a desktop theme may
    // add shortcut marks to the labels.
    QList<QPointer<QPushButton>> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // The last button rejects only when there are two or more, so a lone OK stays an accept
        // button; with Move and Cancel, Cancel at index 1 rejects.
        const bool isCancel = i == buttons.size() - 1 && buttons.size() > 1;
        QPushButton *button = box->addButton(buttons.at(i), isCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        added.append(button);
    }
    if (kind == Kind::conflict)
        added.at(1)->setToolTip(Texts::updateHelp());
    box->setDefaultButton(added.at(returnAnswers));
    box->setEscapeButton(added.last());
    // The buttons are held as QPointers, so one already gone never matches; closing without any
    // button leaves the answer at -1.
    connect(box, &QMessageBox::finished, this, [this, kind, box, added] {
        if (m_closing)
            return;
        qsizetype answer = -1;
        for (qsizetype i = 0; i < added.size(); ++i)
            if (added.at(i) && added.at(i) == box->clickedButton())
                answer = i;
        answered(kind, box, answer);
        box->deleteLater();
    });
    // Unlike exec, open returns at once, and the answer arrives later through finished.
    box->open();
    return box;
}

void Prompts::answered(Kind kind, QMessageBox *box, qsizetype answer)
{
    QPointer<QMessageBox> &current = slot(kind);
    if (current == box)
        current = nullptr;
    switch (kind) {
    case Kind::message:
        // Any close of the notice clears the message, whichever way it was closed.
        m_model->setMessage(std::nullopt);
        break;
    case Kind::conflict: {
        static constexpr ConflictResolution answers[] = {ConflictResolution::replace, ConflictResolution::update,
                                                         ConflictResolution::keepBoth, ConflictResolution::skip};
        // Indexes 0 to 3 map to the four answers; Cancel at 4 and the -1 from closing without a
        // button both become cancel.
        m_model->answerConflict(answer >= 0 && answer < qsizetype(std::size(answers)) ? answers[answer]
                                                                                       : ConflictResolution::cancel);
        break;
    }
    case Kind::move:
        // Only the first button, Move, confirms; Cancel or a close without a button clears the
        // request.
        if (answer == 0)
            emit moveConfirmed();
        else
            m_model->setMoveRequest(std::nullopt);
        break;
    case Kind::backup:
        // As with moves, only Back Up confirms, and any other close clears the plan.
        if (answer == 0)
            emit backupConfirmed();
        else
            m_model->setBackupPlan(std::nullopt);
        break;
    }
}
