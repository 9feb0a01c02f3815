#pragma once

#include "TfrmEmail.h"

// The template editor: the composer without recipients, tool bar, status bar
// and File menu. Its send item saves the template ("&Save Template"): it
// closes the window with OK, and closing asks nothing.
class TfrmTemplate : public TfrmEmail
{
    Q_OBJECT

public:
    explicit TfrmTemplate(QWidget* parent = nullptr);

    bool Send() override;
    // The caption: language string 1428, "-" and the template's name.
    void SetTemplateName(const QString& name);

protected:
    bool AsksBeforeClosing() const override { return false; }
    void FormResourceManagerResourceChange() override;

private:
    QString m_templateName;
};
