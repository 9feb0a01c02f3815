/*
 * Shows a collection's customers as fixed-size cards in a wrapping icon-mode list. A private
 * delegate paints each card, reading the name, e-mail and phone columns by header name and the row
 * labels from the view. The view finds rows by the CustomerID column, so the current card, lookup,
 * hit testing and dragging all deal in IDs rather than model indexes. Until SetCollection gives it
 * a model, the ID methods find nothing. A drag carries the current card's ID as decimal text under
 * MimeType.
 */
#include "TCustomerCardView.h"

#include "TCollection.h"
#include "TCustomerLook.h"
#include "TWindowKit.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

// This is the grid cell. The card is drawn 4 pixels inside it on each side, so the visible card is
// 228 by 70 pixels.
constexpr int CardWidth = 236;
constexpr int CardHeight = 78;

class TCardDelegate : public QStyledItemDelegate
{
public:
    explicit TCardDelegate(TCustomerCardView* view) : QStyledItemDelegate(view), m_view(view) {}

    // Every card gets the same size whatever its data, which matches setUniformItemSizes and the
    // grid size below.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(CardWidth, CardHeight); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QAbstractItemModel* model = index.model();
        const int row = index.row();
        const QString name = ModelValue(model, row, QStringLiteral("CustomerName")).toString();
        const QString email = ModelValue(model, row, QStringLiteral("EmailAddress")).toString();
        const QString phone = ModelValue(model, row, QStringLiteral("PhoneNumber")).toString();
        const bool selected = option.state & QStyle::State_Selected;
        const QRectF card = QRectF(option.rect).adjusted(4, 4, -4, -4);

        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath outline;
        outline.addRoundedRect(card, 5, 5);
        p->fillPath(outline, option.palette.base());
        // The title band is 22 pixels high across the card's top. It is filled under a clip to the
        // rounded outline so that its top corners stay rounded.
        const QRectF title(card.left(), card.top(), card.width(), 22);
        p->save();
        p->setClipPath(outline);
        p->fillRect(title, selected ? option.palette.highlight() : QBrush(QColor(0xdc, 0xea, 0xf7)));
        p->restore();
        p->setPen(QPen(selected ? option.palette.highlight().color() : QColor(0xa9, 0xcb, 0xea), selected ? 2 : 1));
        p->drawPath(outline);

        QFont bold = option.font;
        bold.setBold(true);
        p->setFont(bold);
        p->setPen(selected ? option.palette.highlightedText().color() : QColor(0x17, 0x32, 0x4d));
        const QRectF titleText = title.adjusted(8, 0, -8, 0);
        p->drawText(titleText, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(bold).elidedText(name, Qt::ElideRight, int(titleText.width())));

        p->setFont(option.font);
        const QFontMetrics fm(option.font);
        // Both labels take the width of the longer one plus 10 pixels, so the two values line up
        // at the same x on every card.
        const int labelWidth = std::max(fm.horizontalAdvance(m_view->EmailLabel()), fm.horizontalAdvance(m_view->PhoneLabel())) + 10;
        const qreal lineHeight = fm.height() + 3;
        const QString values[2] = {email, phone};
        const QString labels[2] = {m_view->EmailLabel(), m_view->PhoneLabel()};
        for (int i = 0; i < 2; ++i) {
            // The rows start 5 pixels under the title band, and each is one font height plus 3
            // pixels tall. For a 16-pixel font, row 0 starts 27 pixels below the card's top and
            // row 1 starts 46 pixels below it.
            const QRectF line(card.left() + 8, title.bottom() + 5 + i * lineHeight, card.width() - 16, lineHeight);
            p->setPen(option.palette.placeholderText().color());
            p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
            p->setPen(option.palette.text().color());
            const QRectF value = line.adjusted(labelWidth, 0, 0, 0);
            p->drawText(value, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(values[i], Qt::ElideRight, int(value.width())));
        }
        p->restore();
    }

private:
    TCustomerCardView* m_view;
};

} // namespace

TCustomerCardView::TCustomerCardView(QWidget* parent)
    : QListView(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // With spacing 0 and the grid equal to the size hint, the cells tile edge to edge, and the
    // 4-pixel inset leaves 8 pixels between neighbouring cards.
    setGridSize(QSize(CardWidth, CardHeight));
    setSpacing(0);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    // A drop links to the customer unless the target asks for a copy; startDrag offers both.
    setDefaultDropAction(Qt::LinkAction);
    setItemDelegate(new TCardDelegate(this));
}

void TCustomerCardView::SetCollection(TCollection* collection)
{
    m_collection = collection;
    setModel(collection);
    if (collection) {
        // Makes the CustomerName column the one used for the current index and for scrolling. When
        // several headers have that name, the last one wins; when none does, the model column is
        // left as it was.
        for (int c = 0; c < collection->columnCount(); ++c)
            if (collection->headerData(c, Qt::Horizontal).toString() == QLatin1StringView("CustomerName"))
                setModelColumn(c);
    }
}

bool TCustomerCardView::HasRecords() const
{
    return model() && model()->rowCount() > 0;
}

quint32 TCustomerCardView::CurrentCustomerID() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return 0;
    // Reads the ID by header name, not through the shown column, so it works whatever modelColumn
    // is.
    return ModelValue(model(), current.row(), QStringLiteral("CustomerID")).toUInt();
}

bool TCustomerCardView::GoToCustomer(quint32 id)
{
    if (!model())
        return false;
    // Scans every row in turn, and with duplicate IDs the first row wins.
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (ModelValue(model(), row, QStringLiteral("CustomerID")).toUInt() == id) {
            const QModelIndex index = model()->index(row, modelColumn());
            setCurrentIndex(index);
            scrollTo(index);
            return true;
        }
    }
    return false;
}

quint32 TCustomerCardView::CustomerAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    return index.isValid() ? ModelValue(model(), index.row(), QStringLiteral("CustomerID")).toUInt() : 0;
}

void TCustomerCardView::SetRowLabels(const QString& email, const QString& phone)
{
    m_emailLabel = email;
    m_phoneLabel = phone;
    // The labels are only read at paint time, so the viewport is repainted to show them at once.
    viewport()->update();
}

void TCustomerCardView::startDrag(Qt::DropActions)
{
    const quint32 id = CurrentCustomerID();
    // With no current card, or with an ID that reads as 0, no drag starts.
    if (id == 0)
        return;
    auto* data = new QMimeData;
    // The ID travels as decimal ASCII: customer 42 becomes the two bytes "42".
    data->setData(QString::fromLatin1(MimeType), QByteArray::number(id));
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(TCustomerIcons::Customer().pixmap(32, 32));
    // exec runs until the drop ends.
    drag->exec(Qt::LinkAction | Qt::CopyAction, Qt::LinkAction);
}
