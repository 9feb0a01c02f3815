/*
 * Create builds the plain variant, which edits each description's HTML source as plain text in its
 * own box. With more than one text the boxes sit on tabs; otherwise a single box goes straight
 * into the layout. Texts are addressed by zero-based index in creation order. SetText ignores
 * indexes out of range, and Text returns empty for them.
 */
#include "TDescriptionEditor.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

namespace {

// The texts as HTML source in plain text boxes, on tabs when there are several.
class TPlainDescriptionEditor : public TDescriptionEditor
{
public:
    TPlainDescriptionEditor(QWidget* parent, int texts)
        : TDescriptionEditor(parent)
    {
        setObjectName(QStringLiteral("fraWebPageEdit"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        if (texts > 1) {
            m_tabs = new QTabWidget(this);
            m_tabs->setObjectName(QStringLiteral("TabControl1"));
            layout->addWidget(m_tabs);
        }
        for (int i = 0; i < texts; ++i) {
            auto* edit = new QPlainTextEdit(m_tabs ? static_cast<QWidget*>(m_tabs) : this);
            // Names count from 1 while indexes count from 0, so txtDescription1 holds text 0.
            edit->setObjectName(QStringLiteral("txtDescription%1").arg(i + 1));
            edit->setTabChangesFocus(true);
            m_edits.push_back(edit);
            if (m_tabs)
                m_tabs->addTab(edit, QString());
            else
                layout->addWidget(edit);
        }
    }

    void SetBaseFolder(const QString&) override {}
    void SetTabCaptions(const QStringList& captions) override
    {
        // Captions beyond the tab count are ignored; a single text has no tabs to name.
        for (int i = 0; m_tabs && i < captions.size() && i < m_tabs->count(); ++i)
            m_tabs->setTabText(i, captions.at(i));
    }
    void SetText(int which, const QString& html) override
    {
        if (which >= 0 && which < int(m_edits.size()))
            m_edits[size_t(which)]->setPlainText(html);
    }
    QString Text(int which) override
    {
        return which >= 0 && which < int(m_edits.size()) ? m_edits[size_t(which)]->toPlainText() : QString();
    }

private:
    QTabWidget* m_tabs = nullptr;
    std::vector<QPlainTextEdit*> m_edits;
};

} // namespace

TDescriptionEditor* TDescriptionEditor::Create(QWidget* parent, int texts)
{
    return new TPlainDescriptionEditor(parent, texts);
}
