#include "TDescriptionEditor.h"

#include "TfraWebPageEdit.h"

#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The program's HTML editing frame, with a tab per text when there are two.
class TWebPageDescriptionEditor : public TDescriptionEditor
{
public:
    TWebPageDescriptionEditor(QWidget* parent, int texts)
        : TDescriptionEditor(parent), m_texts(texts)
    {
        setObjectName(QStringLiteral("fraWebPageEdit"));
        m_frame = new TfraWebPageEdit(this);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_frame);
        if (texts > 1) {
            // The tabs exist before the first text is written, so that each
            // text keeps to its own tab.
            m_frame->TabControl1->addTab(QString());
            m_frame->TabControl1->addTab(QString());
            m_frame->TabControl1->show();
        }
    }

    void SetBaseFolder(const QString& folder) override { m_frame->BaseFolder = folder; }
    void SetTabCaptions(const QStringList& captions) override
    {
        for (int i = 0; m_texts > 1 && i < captions.size() && i < m_frame->TabControl1->count(); ++i)
            m_frame->TabControl1->setTabText(i, captions.at(i));
    }
    void SetText(int which, const QString& html) override
    {
        if (which == 0)
            m_frame->SetFirstText(html);
        else if (which == 1)
            m_frame->SetSecondText(html);
    }
    QString Text(int which) override
    {
        if (which == 0)
            return m_frame->GetFirstText();
        return which == 1 ? m_frame->GetSecondText() : QString();
    }

private:
    TfraWebPageEdit* m_frame = nullptr;
    int m_texts = 1;
};

} // namespace

TDescriptionEditor* TDescriptionEditor::Create(QWidget* parent, int texts)
{
    return new TWebPageDescriptionEditor(parent, texts);
}
