/*
 * Wraps a rich-text editor for a message body and hands the body back as HTML.
 */
#include "TfraMessageBody.h"

#include "TCustomerWindowKit.h"

#include <QTextEdit>
#include <QVBoxLayout>

TfraMessageBody::TfraMessageBody(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fraBody"));
    m_editor = new QTextEdit(this);
    m_editor->setObjectName(QStringLiteral("WebBrowser1"));
    m_editor->setAcceptRichText(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
}

void TfraMessageBody::SetBodyHtml(const QString& html)
{
    m_given = BodyOf(html);
    m_editor->setHtml(m_given);
    m_editor->document()->setModified(false);
}

QString TfraMessageBody::BodyHtml() const
{
    // An untouched body is returned as it was given, because toHtml would rewrite it as a whole
    // new document.
    if (!m_editor->document()->isModified())
        return m_given;
    return BodyOf(m_editor->toHtml()).trimmed();
}
