/*
 * Turns report HTML into a QTextDocument whose only pictures come from "res:" addresses in the
 * language library, then prints it or shows it in a preview dialog that renders it again on each
 * paint request.
 */
#include "TOrderPrint.h"

#include "TGlobalResourceManager.h"

#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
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
            // The last path segment is the resource name; for example, "res:/img/logo.jpg" gives
            // "logo.jpg".
            const QString file = name.path().section(u'/', -1);
            QImage image;
            if (image.loadFromData(TGlobalResourceManager::Instance().ResourceBytes(file)))
                return image;
        }
        // Any other image request, and any res image that fails to load, gets a 1x1 transparent
        // image, so the picture takes no visible space.
        if (type == QTextDocument::ImageResource) {
            QImage nothing(1, 1, QImage::Format_ARGB32);
            nothing.fill(Qt::transparent);
            return nothing;
        }
        // Resources that are not images get nothing.
        return QVariant();
    }
};

} // namespace

std::unique_ptr<QTextDocument> TOrderPrint::Document(const QString& html)
{
    auto document = std::make_unique<TReportDocument>();
    document->setHtml(html);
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
    // html is captured by reference, which holds because exec() is modal and returns before
    // Preview does.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&html](QPrinter* target) { Print(html, *target); });
    preview.exec();
}
