#include "TOrderPrint.h"

#include "TGlobalResourceManager.h"

#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

namespace {

// The report's pictures come from the language library ("res:" addresses);
// nothing else is fetched, wherever a text points.
class TReportDocument : public QTextDocument
{
protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        if (type == QTextDocument::ImageResource && name.scheme() == QLatin1StringView("res")) {
            const QString file = name.path().section(u'/', -1);
            QImage image;
            if (image.loadFromData(TGlobalResourceManager::Instance().ResourceBytes(file)))
                return image;
        }
        if (type == QTextDocument::ImageResource) {
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        return QVariant();
    }
};

} // namespace

std::unique_ptr<QTextDocument> TOrderPrint::Document(const QString& html)
{
    // The report's type sizes are screen pixels, a 96th of an inch, as a
    // browser reads them; Qt's rich text would take them as pixels of the
    // printer, and print 14 px at a fifth of a millimetre. In points they
    // come out the same on paper at any resolution.
    static const QRegularExpression pixels(QStringLiteral("(font-size\\s*:\\s*)(\\d+(?:\\.\\d+)?)px"),
                                           QRegularExpression::CaseInsensitiveOption);
    // Only the report's own styles: in a style sheet or inside a tag, never in
    // what the shopper wrote (which reaches the page as text).
    const auto isStyle = [](const QString& text, qsizetype at) {
        const qsizetype sheet = text.lastIndexOf(QStringLiteral("<style"), at, Qt::CaseInsensitive);
        if (sheet >= 0 && sheet > text.lastIndexOf(QStringLiteral("</style"), at, Qt::CaseInsensitive))
            return true;
        return text.lastIndexOf(u'<', at) > text.lastIndexOf(u'>', at);
    };
    QString text = html;
    qsizetype at = 0;
    for (QRegularExpressionMatch m = pixels.match(text, at); m.hasMatch(); m = pixels.match(text, at)) {
        if (!isStyle(text, m.capturedStart())) {
            at = m.capturedEnd();
            continue;
        }
        const QString points = m.captured(1) + QString::number(m.captured(2).toDouble() * 0.75) + QStringLiteral("pt");
        text.replace(m.capturedStart(), m.capturedLength(), points);
        at = m.capturedStart() + points.size();
    }
    auto document = std::make_unique<TReportDocument>();
    document->setHtml(text);
    return document;
}

void TOrderPrint::Print(const QString& html, QPrinter& printer)
{
    Document(html)->print(&printer);
}

void TOrderPrint::Preview(QWidget* owner, const QString& html, const QString& title, QPrinter& printer)
{
    QPrintPreviewDialog preview(&printer, owner);
    preview.setObjectName(QStringLiteral("dlgPrintPreview"));
    preview.setWindowTitle(title);
    preview.resize(860, 900);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&html](QPrinter* target) { Print(html, *target); });
    preview.exec();
}
