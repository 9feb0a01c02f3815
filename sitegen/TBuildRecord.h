#pragma once

#include "TBuildInputs.h"
#include "TSiteOutput.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

class TDatabase;

// What each category's pages (its numbered pages and the product pages its
// lists reach) were made from, kept inside the build's list so that both are
// written as one file: a later build whose shared inputs are the same makes
// again only the categories whose products changed, and takes the others as
// they are.
//
// The shared inputs are everything the site is made from except the rows of
// the product tables (TBuildInputs); a change to any of them (the category
// tree, the navigation, the merchant, a tax, the theme, a picture in the
// store's folder) makes every page again. A category's own inputs are the
// rows of its enabled products in their order, with their custom-field
// links and downloadable files.
//
// A record that does not read back exactly as it was written is no record:
// the build then makes every page.
class TBuildRecord
{
public:
    struct TPart
    {
        QString categoryId;
        QByteArray digest;
        // The part of the search index the category's pages added.
        QString search;
        // What the category's pages did to the output, in order.
        TSiteOutput::TJournal journal;
        // The part's lines as Text() keeps them, once Seal() made them: a
        // large shop's journals take far more memory than their lines.
        QByteArray lines;
    };
    // Puts the part's journal into its lines and lets the journal go; a
    // sealed part can be written but not played back.
    static void Seal(TPart& part);

    QByteArray shared;
    QList<TPart> parts;

    bool IsEmpty() const { return shared.isEmpty(); }

    // The lines kept in the build's list; each begins with "#dep".
    QByteArray Text() const;
    // Those lines back; an empty record when they are missing, cut short or
    // altered.
    static TBuildRecord Parse(const QList<QByteArrayView>& lines);

    // The digest of every category's own inputs, by the number its products
    // name it with (CAST(CategoryID AS INTEGER), as the category page reads
    // them). A category without enabled products has none. `productSums`,
    // when given, are the products' rows summed in the same state of the
    // store (TBuildInputs::TDigests::productSums); read again otherwise.
    static QHash<qint64, QByteArray> CategoryDigests(TDatabase& store, const TBuildInputs::TRowSums* productSums = nullptr);
    // The digest of a category with no enabled products.
    static QByteArray EmptyCategoryDigest();
};
