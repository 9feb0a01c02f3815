#pragma once

#include <QString>
#include <QWidget>

class QTextEdit;

// Where the composer and the template editor edit a message's body: it takes
// and gives the HTML of the body (what goes between <body> and </body>).
// A body the merchant has not touched comes back exactly as it was given.
//
// It edits with a rich-text editor until the program's HTML editing frame
// takes its place behind the same two calls.
class TfraMessageBody : public QWidget
{
    Q_OBJECT

public:
    explicit TfraMessageBody(QWidget* parent = nullptr);

    // A whole document or a body alone.
    void SetBodyHtml(const QString& html);
    QString BodyHtml() const;

    QTextEdit* Editor() const { return m_editor; }

private:
    QTextEdit* m_editor = nullptr;
    QString m_given;
};
