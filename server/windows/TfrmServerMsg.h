#pragma once

#include <QDialog>
#include <QTextBrowser>

class QPushButton;
class TFormResourceManager;

// Shows a page of the secure server without letting it do anything: no
// script runs, nothing is fetched (pictures, style sheets, frames), and a
// link opens nothing.
class TServerMessageView : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TServerMessageView(QWidget* parent = nullptr);
    // A reply that looks like HTML is shown as its text with its simple
    // formatting; anything else as plain text.
    void ShowReply(const QString& reply);
    QVariant loadResource(int type, const QUrl& name) override;
};

// "Message from the Secure Server": a reply that did not accept a request.
class TfrmServerMsg : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmServerMsg(QWidget* parent = nullptr);
    static void Execute(QWidget* parent, const QString& reply);

    TServerMessageView* WebBrowser1 = nullptr;
    QPushButton* btnOK = nullptr;

private:
    void FormResourceManagerResourceChange();

    TFormResourceManager* FormResourceManager = nullptr;
};
