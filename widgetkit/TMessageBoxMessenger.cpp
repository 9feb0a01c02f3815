/*
 * Puts the engine's messages, confirmations and questions up as modal message boxes, each named
 * MessageBox so that tests find it. Every method builds its box with the title from Title() and
 * the owner from Owner(), sets the default button, runs exec() and turns the button pressed into
 * the messenger's own result.
 */
#include "TMessageBoxMessenger.h"

#include "TGlobalResourceManager.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace {

// A modal dialog that is up comes before the active window, so that the box sits in front of the
// dialog in use; with neither, the owner is null and the box stands alone.
QWidget* Owner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QString Title()
{
    const QString title = LangStr(754);
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

QMessageBox::Icon IconOf(TMessenger::Kind kind)
{
    switch (kind) {
    case TMessenger::Kind::Error:
        return QMessageBox::Critical;
    case TMessenger::Kind::Warning:
        return QMessageBox::Warning;
    case TMessenger::Kind::Message:
        return QMessageBox::NoIcon;
    case TMessenger::Kind::Information:
        // Information leaves the switch, as would any value it does not list, and gets the
        // information icon below.
        break;
    }
    return QMessageBox::Information;
}

} // namespace

void TMessageBoxMessenger::Show(Kind kind, const QString& text)
{
    QMessageBox box(IconOf(kind), Title(), text, QMessageBox::Ok, Owner());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
}

bool TMessageBoxMessenger::Confirm(const QString& text)
{
    QMessageBox box(QMessageBox::Question, Title(), text, QMessageBox::Yes | QMessageBox::No, Owner());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool TMessageBoxMessenger::Ask(Kind kind, const QString& text, Answers answers)
{
    const bool yesNo = answers == Answers::YesNo;
    // Any Answers value other than YesNo and RetryCancel gets OK and Cancel; the declining button
    // is made the default, so that Enter alone never agrees.
    const QMessageBox::StandardButtons buttons = yesNo                            ? QMessageBox::Yes | QMessageBox::No
                                                 : answers == Answers::RetryCancel ? QMessageBox::Retry | QMessageBox::Cancel
                                                                                   : QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox box(IconOf(kind), Title(), text, buttons, Owner());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setDefaultButton(yesNo ? QMessageBox::No : QMessageBox::Cancel);
    const int answer = box.exec();
    // Only the agreeing buttons give true; any other result of exec() gives false.
    return answer == QMessageBox::Yes || answer == QMessageBox::Ok || answer == QMessageBox::Retry;
}

TMessenger::Choice TMessageBoxMessenger::AskYesNoCancel(Kind kind, const QString& text)
{
    QMessageBox box(IconOf(kind), Title(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, Owner());
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setDefaultButton(QMessageBox::Cancel);
    // Only Yes and No map to their choices; Cancel and any other result of exec() give Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Choice::Yes;
    case QMessageBox::No:
        return Choice::No;
    default:
        return Choice::Cancel;
    }
}
