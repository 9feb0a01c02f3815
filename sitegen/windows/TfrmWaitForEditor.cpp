/*
 * Builds a modal dialog that shows the editor's icon, the file's date and size as they were before
 * editing, and one default button that accepts the dialog. Its texts come from language strings
 * and are set again whenever the form resource manager reports a change. The first non-spontaneous
 * show with startOnShow set queues StartEditor on the event loop, which launches the editor
 * detached or shows a warning. After that nothing tracks the process, and only the button ends the
 * wait.
 */
#include "TfrmWaitForEditor.h"

#include "TFormResourceManager.h"
#include "TGlobalResourceManager.h"
#include "TMessenger.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TfrmWaitForEditor::TfrmWaitForEditor(const QString& editor, const QString& file, QWidget* parent)
    : QDialog(parent)
    , m_editor(editor)
    , m_file(file)
{
    setObjectName(QStringLiteral("TfrmWaitForEditor"));
    setModal(true);

    imgEditor = new QLabel(this);
    imgEditor->setObjectName(QStringLiteral("imgEditor"));
    // The icon is the one the system shows for the editor's file, drawn at 32 pixels inside a
    // 40-pixel label so it has a small margin.
    imgEditor->setPixmap(QFileIconProvider().icon(QFileInfo(editor)).pixmap(32, 32));
    imgEditor->setFixedSize(40, 40);
    imgEditor->setAlignment(Qt::AlignCenter);
    lblEditing = new QLabel(this);
    lblEditing->setObjectName(QStringLiteral("lblEditing"));
    lblEditing->setWordWrap(true);
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    lblLastUpdateDate = new QLabel(this);
    lblLastUpdateDate->setObjectName(QStringLiteral("lblLastUpdateDate"));
    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    lblFileSize = new QLabel(this);
    lblFileSize->setObjectName(QStringLiteral("lblFileSize"));
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    QFont bold = Button1->font();
    bold.setBold(true);
    Button1->setFont(bold);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    // The file as it was before the editing.
    const QFileInfo info(file);
    // When the file does not exist yet, the date and size labels stay empty.
    if (info.exists()) {
        lblLastUpdateDate->setText(QLocale().toString(info.lastModified(), QLocale::ShortFormat));
        // A file of 2560 bytes shows as "2.50Kb".
        lblFileSize->setText(QString::asprintf("%4.2fKb", double(info.size()) / 1024));
    }

    auto* facts = new QGridLayout;
    facts->addWidget(Label3, 0, 0);
    facts->addWidget(lblLastUpdateDate, 0, 1);
    facts->addWidget(Label4, 1, 0);
    facts->addWidget(lblFileSize, 1, 1);
    facts->setColumnStretch(1, 1);
    auto* text = new QVBoxLayout;
    text->addWidget(lblEditing);
    text->addLayout(facts);
    auto* top = new QHBoxLayout;
    top->addWidget(imgEditor, 0, Qt::AlignTop);
    top->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    FormResourceManager = new TFormResourceManager(this);
    connect(FormResourceManager, &TFormResourceManager::OnResourceChange, this,
            &TfrmWaitForEditor::FormResourceManagerResourceChange);
    // Called once here so the texts are in place before the first show.
    FormResourceManagerResourceChange();
}

void TfrmWaitForEditor::FormResourceManagerResourceChange()
{
    setWindowTitle(LangStr(596));
    lblEditing->setText(LangStr(298));
    Label3->setText(LangStr(299) + u':');
    Label4->setText(LangStr(300) + u':');
    Button1->setText(LangStr(301));
}

void TfrmWaitForEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // m_started keeps the editor from starting a second time when the dialog is shown again. Shows
    // sent by the window system, such as restoring from minimised, also start nothing.
    if (m_started || event->spontaneous() || !startOnShow)
        return;
    m_started = true;
    // Once the window is on the screen, so that the warning stands in front of it.
    QTimer::singleShot(0, this, [this] { StartEditor(); });
}

bool TfrmWaitForEditor::StartEditor()
{
    // An argument list: blanks and quotes in either path reach the editor as they are.
    const bool started = !m_editor.isEmpty()
        && QProcess::startDetached(m_editor, {m_file}, QFileInfo(m_editor).absolutePath());
    // An empty editor path also reaches this branch, and no start is attempted.
    if (!started)
        TMessenger::Current().Show(TMessenger::Kind::Warning, LangStr(792));
    return started;
}
