/*
 * Runs an import template. Execute checks the stored column mappings against the kind's import
 * fields, opens the source through TImportSource and counts it, then feeds each record to a
 * TImportRun inside one transaction. TImportRun finds or makes the target item for each record:
 * customers by name and post code, categories by ID or name, products by code and category,
 * accounts by name. It writes each mapped value through its property and saves. Each record has
 * its own savepoint: ESkipRecord and other EQuorvisError faults take back and list only that
 * record, while EStopRun and cancellation end the run.
 */
#include "TImportTemplate.h"

#include "TAcceptedAccounts.h"
#include "TCategories.h"
#include "TCustomers.h"
#include "TDatabase.h"
#include "TGlobalResourceManager.h"
#include "TImportSource.h"
#include "TImportValues.h"
#include "TPaths.h"
#include "TProductPictures.h"
#include "TProducts.h"
#include "TProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// A source record left out, with the reason listed.
struct ESkipRecord
{
    // The text shown in the summary for the skipped row.
    QString reason;
};

// A fault that ends the whole run (and takes back everything it wrote).
class EStopRun : public EQuorvisError
{
public:
    using EQuorvisError::EQuorvisError;
};

// One mapping of the run, its source columns found in the source.
struct TRunMapping
{
    QString destination;
    // Null only for the category-path mapping, which has no property of its own; Import passes
    // over it when writing properties.
    const TPropertyInfo* property = nullptr;
    // Indexes into the source's columns, in the order the mapping lists its source names; more
    // than one for joined text.
    QList<int> columns;
};

// Maps an import kind to the record declaration it fills; a value outside the four kinds raises
// 1283.
const TRecordDeclaration& DeclarationOf(int kind)
{
    switch (TImportKind(kind)) {
    case TImportKind::Customers:
        return TCustomer::Declaration();
    case TImportKind::Categories:
        return TCategory::Declaration();
    case TImportKind::Products:
        return TProduct::Declaration();
    case TImportKind::Accounts:
        return TAcceptedAccount::Declaration();
    }
    throw EQuorvisError(LangStr(1283));
}

bool IsCategoryPath(const QString& destination)
{
    return destination.compare(QLatin1StringView(TImportTemplate::CategoryPath), Qt::CaseInsensitive) == 0;
}

bool IsPicture(const QString& destination)
{
    return destination.compare(QStringLiteral("LargeImage"), Qt::CaseInsensitive) == 0
        || destination.compare(QStringLiteral("ThumbNail"), Qt::CaseInsensitive) == 0;
}

// The file name of a picture as other shop systems write it: a web address
// with a query, a Windows path, or several of them separated by commas (the first).
QString PictureFileName(const QString& text)
{
    // Takes only the first of a comma-separated list, then drops any query or fragment and turns
    // backslashes into slashes. For example, "shop/img/a.jpg?v=2, b.jpg" gives "a.jpg", and
    // "C:\pics\b.png" gives "b.png".
    QString first = text.section(u',', 0, 0).trimmed();
    first = first.section(u'?', 0, 0).section(u'#', 0, 0);
    first.replace(u'\\', u'/');
    return first.section(u'/', -1).trimmed();
}

QString TableOf(int kind)
{
    return DeclarationOf(kind).Table();
}

// The text of a mapping: its columns' cells, each non-empty one once,
// separated by single blanks, the whole trimmed.
QString JoinedText(const TRunMapping& map, const QStringList& cells)
{
    QStringList parts;
    // A column beyond the row's cells reads as empty through value(). For example, cells "Ann", ""
    // and "Lee" join to "Ann Lee".
    for (int column : map.columns) {
        const QString cell = cells.value(column).trimmed();
        if (!cell.isEmpty())
            parts.append(cell);
    }
    return parts.join(u' ');
}

// The value a mapping writes into its property, after the rules of the
// property's kind. A value those rules cannot read skips the record.
QVariant ValueOf(const TRunMapping& map, const QStringList& cells, TImportSummary& summary, qint64 row)
{
    // Only strings join every mapped column; every other type reads the first mapped column alone.
    const QString text = map.property->type == TPropertyType::String ? JoinedText(map, cells)
                                                                       : cells.value(map.columns.value(0)).trimmed();
    switch (map.property->type) {
    case TPropertyType::String:
        return text;
    case TPropertyType::Integer:
    case TPropertyType::Unsigned:
        if (const auto n = TImportValues::Integer(text))
            return QVariant(*n);
        // Text that TImportValues::Number accepts but Integer does not gets message 5871, anything
        // else 5870, so the reason tells the two apart.
        throw ESkipRecord{LangStr(TImportValues::Number(text) ? 5871 : 5870).arg(text, map.destination)};
    case TPropertyType::Currency:
        if (const auto m = TImportValues::Money(text))
            return QVariant::fromValue(*m);
        throw ESkipRecord{LangStr(5870).arg(text, map.destination)};
    case TPropertyType::Float:
        if (const auto d = TImportValues::Float(text))
            return QVariant(*d);
        throw ESkipRecord{LangStr(5870).arg(text, map.destination)};
    case TPropertyType::Boolean:
        if (const auto b = TImportValues::Boolean(text))
            return QVariant(*b);
        // An unreadable flag does not skip the record: the value is listed (not as a skip) and
        // written as false.
        summary.listed.append({row, LangStr(5872).arg(text, map.destination), false});
        return QVariant(false);
    case TPropertyType::DateTime:
    case TPropertyType::Collection:
        break;
    }
    // Date and collection properties cannot be written from text here, so the whole run stops
    // rather than one record.
    throw EStopRun(LangStr(1283));
}

bool CategoryExists(TDatabase& db, qint64 id)
{
    // The CAST lets identifiers stored as text still match the integer.
    return db.Scalar(QStringLiteral("SELECT 1 FROM Categories WHERE CAST(CategoryID AS INTEGER) = ?1 LIMIT 1"), {id})
        .isValid();
}

// The run's target collections, each over a table of its own so that the
// windows' shared collections keep their places.
class TImportRun
{
public:
    TImportRun(std::shared_ptr<TDatabase> db, int kind, QList<TRunMapping> maps, qint64 defaultCategory,
               QString pictureFolder)
        : m_db(std::move(db)), m_kind(TImportKind(kind)), m_maps(std::move(maps)), m_defaultCategory(defaultCategory),
          m_pictureFolder(std::move(pictureFolder))
    {
        const QString table = TableOf(kind);
        // A fresh TTable per run, so the import's inserts and lookups do not move the shared
        // collections the windows use.
        auto dataSet = std::make_shared<TTable>(m_db, table);
        switch (m_kind) {
        case TImportKind::Customers:
            m_customers = TRef<TCustomers>(new TCustomers(dataSet));
            break;
        case TImportKind::Categories:
            m_categories = TRef<TCategories>(new TCategories(dataSet));
            // Turned on only when the source maps ID, the same case in which Import matches
            // categories by ID instead of name.
            m_categories->SetKeepIdentifiers(Map(QStringLiteral("ID")) != nullptr);
            break;
        case TImportKind::Products: {
            m_products = TRef<TProducts>(new TProducts(dataSet));
            // Codes are matched in memory: a lookup without letter case in the
            // store reads every product, once for each row of the file.
            TStatement all(*m_db, QStringLiteral("SELECT ProductID, ProductCode, CategoryID FROM Products ORDER BY rowid DESC"));
            while (all.Step())
                m_productIds.insert(Digest(ProductKey(all.Value(1).toString(), all.Value(2).toLongLong())),
                                    all.Value(0).toLongLong());
            // Categories made from a product's path go through their own collection over the
            // Categories table, apart from the product collection.
            m_pathCategories = TRef<TCategories>(new TCategories(std::make_shared<TTable>(m_db, QStringLiteral("Categories"))));
            break;
        }
        case TImportKind::Accounts:
            m_accounts = TRef<TAcceptedAccounts>(new TAcceptedAccounts(dataSet));
            break;
        }
    }

    const TRunMapping* Map(const QString& destination) const
    {
        for (const TRunMapping& map : m_maps)
            if (map.destination.compare(destination, Qt::CaseInsensitive) == 0)
                return &map;
        return nullptr;
    }

    // Imports one record; true when it was added, false when updated.
    bool Import(const QStringList& cells, qint64 row, TImportSummary& summary)
    {
        TRef<TItem> item;
        bool added = false;
        // Accounts are named by AccountName, every other kind by Name. With no name mapping the
        // name stays empty and is matched as such.
        const TRunMapping* nameMap = Map(m_kind == TImportKind::Accounts ? QStringLiteral("AccountName")
                                                                         : QStringLiteral("Name"));
        const QString name = nameMap ? JoinedText(*nameMap, cells) : QString();
        if (nameMap && name.isEmpty())
            throw ESkipRecord{LangStr(5873).arg(nameMap->destination)};
        qint64 category = 0;
        bool categoryFromPath = false;

        switch (m_kind) {
        case TImportKind::Customers: {
            // Execute refuses a customer template without a PostCode mapping, so Map never returns
            // null here.
            const QString postCode = JoinedText(*Map(QStringLiteral("PostCode")), cells);
            item = m_customers->FindByNameAndPostCode(name, postCode);
            if (!item) {
                item = m_customers->NewCustomer();
                added = true;
            }
            break;
        }
        case TImportKind::Categories:
            if (const TRunMapping* idMap = Map(QStringLiteral("ID"))) {
                const QString text = cells.value(idMap->columns.value(0)).trimmed();
                const auto id = TImportValues::Integer(text);
                // An ID column that does not read as an integer stops the whole run, whereas an ID
                // below 1 skips just this record.
                if (!id)
                    throw EStopRun(LangStr(1288));
                if (*id < 1)
                    throw ESkipRecord{LangStr(5874).arg(*id)};
                item = m_categories->FindByID(*id);
            } else {
                item = m_categories->FindByName(name);
            }
            if (!item) {
                item = m_categories->NewCategory();
                added = true;
            }
            break;
        case TImportKind::Products: {
            // The default category applies when neither a path nor a CategoryID value is given. A
            // non-empty path wins over the CategoryID column.
            category = m_defaultCategory;
            const TRunMapping* pathMap = Map(QLatin1StringView(TImportTemplate::CategoryPath));
            const QString path = pathMap ? cells.value(pathMap->columns.value(0)).trimmed() : QString();
            if (!path.isEmpty()) {
                category = CategoryOfPath(path);
                categoryFromPath = true;
            } else if (const TRunMapping* categoryMap = Map(QStringLiteral("CategoryID"))) {
                const QString text = cells.value(categoryMap->columns.value(0)).trimmed();
                const auto id = TImportValues::Integer(text);
                if (!id)
                    throw ESkipRecord{
                        LangStr(TImportValues::Number(text) ? 5871 : 5870).arg(text, categoryMap->destination)};
                category = *id;
            }
            // A product outside every category would be removed by the
            // catalogue's consistency check: it is not imported at all.
            if (category < 1 || !CategoryExists(*m_db, category))
                throw ESkipRecord{LangStr(5874).arg(category)};
            const TRunMapping* codeMap = Map(QStringLiteral("Code"));
            const QString code = codeMap ? JoinedText(*codeMap, cells) : QString();
            // A product needs a code; when Code is unmapped, the reason names "Code" itself.
            if (code.isEmpty())
                throw ESkipRecord{LangStr(5873).arg(codeMap ? codeMap->destination : QStringLiteral("Code"))};
            const QString key = ProductKey(code, category);
            item = KnownProduct(key);
            if (!item) {
                item = m_products->NewProduct();
                // Remembered so that, once the new product is saved and has an ID, later rows of
                // the same file find it.
                m_pendingKey = key;
                added = true;
            }
            break;
        }
        case TImportKind::Accounts:
            item = m_accounts->ItemByName(name);
            if (!item) {
                item = m_accounts->Add();
                added = true;
            }
            break;
        }

        // Any fault below cancels the edit and clears the pending key, then rethrows, so Execute
        // decides whether only this record is skipped or the run ends.
        try {
            item->BeginEdit();
            for (const TRunMapping& map : m_maps) {
                if (!map.property)
                    continue;
                QVariant value = ValueOf(map, cells, summary, row);
                // Pictures are copied only when a picture folder is set; otherwise the cell's text
                // is written as it stands.
                if (!m_pictureFolder.isEmpty() && IsPicture(map.destination))
                    value = Picture(value.toString(), summary, row);
                map.property->write(*item, value);
            }
            // If CategoryID is unmapped, the default or path category is written. If a path was
            // used, it overrides what the CategoryID mapping wrote in the loop. For example, path
            // "Tools" beats a CategoryID cell of 12.
            if (m_kind == TImportKind::Products && (!Map(QStringLiteral("CategoryID")) || categoryFromPath))
                item->SetProperty(QStringLiteral("CategoryID"), QVariant(category));
            item->Save();
            // Must follow Save, since a new product gets its ID only then; only records that
            // created a product set the key.
            if (!m_pendingKey.isEmpty())
                m_productIds.insert(Digest(m_pendingKey), item->GetProperty(QStringLiteral("ID")).toLongLong());
            m_pendingKey.clear();
        } catch (...) {
            m_pendingKey.clear();
            item->Cancel();
            throw;
        }
        return added;
    }

private:
    // The category at the end of a path of names, each looked for (letter
    // case ignored) among the children of the one before and made when missing.
    qint64 CategoryOfPath(const QString& paths)
    {
        // Only the first comma-separated path is used. For example, "Tools > Hand tools, Garden"
        // walks "Tools" under the root (0), then "Hand tools" under it. Empty steps, as in "A >>
        // B", are passed over. A path of only separators returns 0, which Import then skips as a
        // category below 1.
        const QString path = paths.section(u',', 0, 0);
        qint64 parent = 0;
        TStatementLease find = m_db->Cached(
            QStringLiteral("SELECT CategoryID FROM Categories WHERE CategoryName = ?1 COLLATE NOCASE "
                           "AND CAST(IFNULL(ParentCategory, 0) AS INTEGER) = ?2 ORDER BY rowid LIMIT 1"));
        for (const QString& part : path.split(u'>')) {
            const QString name = part.trimmed();
            if (name.isEmpty())
                continue;
            // Reset before each new binding, since the cached statement is reused for every step
            // of the path and across records.
            find.Reset();
            find.BindAll({name, parent});
            if (find.Step()) {
                parent = find.Value(0).toLongLong();
                continue;
            }
            find.Reset();
            TRef<TCategory> category = m_pathCategories->NewCategory();
            category->SetName(name);
            category->SetParentID(parent);
            category->Save();
            // The new category becomes the parent for the next name, so a missing chain is created
            // one level at a time.
            parent = category->ID();
        }
        return parent;
    }

    // The picture a cell names, copied from the picture folder into the
    // website's own; a picture not there is listed and its name kept.
    QString Picture(const QString& text, TImportSummary& summary, qint64 row)
    {
        const QString name = PictureFileName(text);
        // A cell naming no file writes an empty picture.
        if (name.isEmpty())
            return QString();
        const QString file = TPaths::Resolve(m_pictureFolder, name);
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            // The file is opened only to get the system's error text for the listed warning; the
            // record is still imported with the bare name.
            QFile missing(file.isEmpty() ? name : file);
            missing.open(QIODevice::ReadOnly);
            summary.listed.append({row, LangStr(5876).arg(name, missing.errorString()), false});
            return name;
        }
        // Copies the file into the website folder beside the database, and writes the name that
        // TProductPictures::Import reports.
        return TProductPictures::Import(m_db->Folder(), file, false).picture;
    }

    std::shared_ptr<TDatabase> m_db;
    TImportKind m_kind;
    QList<TRunMapping> m_maps;
    qint64 m_defaultCategory;
    QString m_pictureFolder;
    TRef<TCategories> m_pathCategories;
    static QString ProductKey(const QString& code, qint64 category)
    {
        // The code is trimmed and letter case folded, then joined to the category by a separator.
        // For example, " Ab1 " in category 7 gives "ab1", the separator, then "7", so the same
        // code in two categories makes two keys.
        return code.trimmed().toCaseFolded() + u'\x1f' + QString::number(category);
    }
    // Only 64-bit digests are kept, so two keys can collide; KnownProduct checks the full key
    // before trusting a hit.
    static quint64 Digest(const QString& key) { return quint64(qHash(key, std::size_t(0x51ab3c2d))); }
    // The product of a code (letters folded) and category; null when none.
    TRef<TProduct> KnownProduct(const QString& key)
    {
        const auto known = m_productIds.constFind(Digest(key));
        if (known == m_productIds.cend())
            return TRef<TProduct>();
        TRef<TProduct> product = m_products->ItemByID(*known);
        // The stored product's own key is rebuilt and compared, so a digest shared with another
        // code is not taken as a match.
        if (product && ProductKey(product->Code(), product->CategoryID()) == key)
            return product;
        // Two keys share a digest: the first product stored with this one.
        TStatement all(*m_db, QStringLiteral("SELECT ProductID, ProductCode, CategoryID FROM Products ORDER BY rowid"));
        while (all.Step())
            if (ProductKey(all.Value(1).toString(), all.Value(2).toLongLong()) == key)
                return m_products->ItemByID(all.Value(0).toLongLong());
        return TRef<TProduct>();
    }
    // A digest of the code (letters folded) and category of every product, to
    // its identifier: 16 bytes a product, however many the store holds.
    QHash<quint64, qint64> m_productIds;
    QString m_pendingKey;
    TRef<TCustomers> m_customers;
    TRef<TCategories> m_categories;
    TRef<TProducts> m_products;
    TRef<TAcceptedAccounts> m_accounts;
};

} // namespace

const TImportTemplate::Columns& TImportTemplate::Cols()
{
    static const Columns columns;
    return columns;
}

QString TImportTemplate::StandardConnectionString(TImportDriver driver)
{
    switch (driver) {
    case TImportDriver::Csv:
        return QStringLiteral("Driver={Microsoft Text Driver (*.txt; *.csv)};DBQ=#path");
    case TImportDriver::Access:
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=#path;");
    case TImportDriver::Paradox:
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=#path;Persist Security Info=False;"
                              "Extended Properties=\"Paradox 5.x\"");
    case TImportDriver::Custom:
        break;
    }
    return QString();
}

TFieldList TImportTemplate::DestinationFields(int kind)
{
    // Only kinds 1 to 4 have fields; any other raises 1283 before a declaration is looked up.
    if (kind < 1 || kind > 4)
        throw EQuorvisError(LangStr(1283));
    TFieldList fields = DeclarationOf(kind).ImportFields();
    // The category path is offered only for products, with mark 0, so it is never required.
    if (kind == int(TImportKind::Products))
        fields.append({QString::fromLatin1(CategoryPath), 0});
    return fields;
}

TColumnMappings& TImportTemplate::Mappings()
{
    // Rebuilt when there is none yet or when the template's ID has changed since, for example once
    // a new template is first saved.
    if (!m_mappings || m_mappings->TemplateID() != ID())
        m_mappings = TRef<TColumnMappings>(new TColumnMappings(DataSet()->DatabasePtr(), ID()));
    return *m_mappings;
}

void TImportTemplate::SaveWithMappings(const QList<QPair<QString, QString>>& mappings)
{
    TDatabase& db = DataSet()->Database();
    // The template row and its mappings are saved together: old mappings are deleted and the new
    // ones written inside one transaction, and on failure the record's edit is cancelled as well.
    TTransaction transaction(db);
    try {
        Save();
        db.Exec(QStringLiteral("DELETE FROM ImportTemplateColumnMap WHERE iTemplateID = ?1"), {ID()});
        TStatement insert(db, QStringLiteral("INSERT INTO ImportTemplateColumnMap (iTemplateID, vchSrcName, vchDestName) "
                                             "VALUES (?1, ?2, ?3)"));
        for (const auto& [source, destination] : mappings)
            insert.Execute({ID(), TColumnMap::EncodeSourceName(source), destination});
        transaction.Commit();
    } catch (...) {
        Cancel();
        throw;
    }
    // Refreshed only after the commit, so the cached mappings show what is now stored.
    if (m_mappings)
        m_mappings->Refresh();
}

TImportSummary TImportTemplate::Execute(TProgress& progress)
{
    const int kind = ImportType();
    const TRecordDeclaration& declaration = DeclarationOf(kind);
    const TFieldList fields = declaration.ImportFields();

    // The mappings, checked before anything is read.
    TColumnMappings& mappings = Mappings();
    // Re-read from the store so the run uses the mappings as saved, not a stale cache.
    mappings.Refresh();
    QList<TRunMapping> runMaps;
    QList<QStringList> sources;
    for (int i = 0; i < mappings.Count(); ++i) {
        TRef<TColumnMap> map = mappings.MappingAt(i);
        TRunMapping run;
        const QString destination = map->DestName().trimmed();
        bool listed = false;
        // Matched without letter case, and the field's own spelling is kept, so later checks can
        // compare names exactly.
        for (const TFieldListEntry& field : fields)
            if (field.name.compare(destination, Qt::CaseInsensitive) == 0) {
                run.destination = field.name;
                listed = true;
            }
        // The category path has no property, so it is accepted here without the writable-property
        // check below.
        if (kind == int(TImportKind::Products) && IsCategoryPath(destination)) {
            run.destination = QString::fromLatin1(CategoryPath);
            runMaps.append(run);
            sources.append(map->SourceColumns());
            continue;
        }
        run.property = declaration.Properties().Find(destination);
        // A destination that is not an import field, has no property or cannot be written rejects
        // the whole template before the source is opened.
        if (!listed || !run.property || !run.property->CanWrite())
            throw EQuorvisError(LangStr(1283));
        runMaps.append(run);
        sources.append(map->SourceColumns());
    }
    for (const TFieldListEntry& field : fields) {
        bool mapped = false;
        for (const TRunMapping& map : runMaps)
            mapped = mapped || map.destination == field.name;
        // Customers are matched on name and post code, so both must come from the source.
        const bool needed = field.mark == 1 || (kind == int(TImportKind::Customers) && field.name == u"PostCode");
        if (needed && !mapped)
            throw EQuorvisError(LangStr(1562).arg(field.name));
    }

    // The source, read once to count it (and to find a damaged file before
    // anything is written), then again to import.
    std::unique_ptr<TImportSource> source =
        TImportSource::Open(DriverID(), SourcePath(), Table(), m_codePage, {ConnectionString(), OnPassword});
    m_sourceColumns = source->Columns();
    for (qsizetype i = 0; i < runMaps.size(); ++i) {
        for (const QString& name : std::as_const(sources.at(i))) {
            // Source names are trimmed and compared without letter case; the first matching column
            // is used.
            const qsizetype column = [&] {
                for (qsizetype c = 0; c < m_sourceColumns.size(); ++c)
                    if (m_sourceColumns.at(c).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                        return c;
                return qsizetype(-1);
            }();
            if (column < 0)
                throw EQuorvisError(LangStr(1325).arg(QStringLiteral("\"%1\"").arg(name)));
            runMaps[i].columns.append(int(column));
        }
    }
    // Counting reads the source once more, so a damaged file fails here, before anything is
    // written.
    const qint64 count = source->Count();
    TDatabase& db = DataSet()->Database();
    const qint64 existing = db.Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + declaration.Table()).toLongLong();
    // OnStart sees the record count and the rows already in the target table, and can decline
    // before any writing starts.
    if (OnStart && !OnStart(count, existing))
        throw EImportCancelled(LangStr(5875));

    TImportSummary summary;
    // The count is capped at INT_MAX, since progress takes an int.
    progress.Start(LangStr(1286), int(qMin<qint64>(count, INT_MAX)), true);
    struct TFinish
    {
        TProgress& progress;
        // Finish runs on every way out of Execute, thrown or not.
        ~TFinish() { progress.Finish(); }
    } finish{progress};
    TImportRun run(DataSet()->DatabasePtr(), kind, runMaps, m_defaultCategoryId, m_pictureFolder);
    {
        // The whole run is one transaction: a cancel, EStopRun or any fault not caught below
        // leaves it uncommitted, so nothing of the run is kept.
        TTransaction transaction(db);
        QStringList cells;
        qint64 row = 0;
        int position = 0;
        while (source->Next(cells, row)) {
            for (const QString& warning : source->TakeWarnings())
                summary.listed.append({row, warning, false});
            if (progress.Cancelled())
                throw EImportCancelled(LangStr(5875));
            progress.SetPosition(++position);
            // Each record may fail alone: its savepoint takes back whatever
            // of it was written, and the run goes on with the next.
            TTransaction record(db);
            const qsizetype listedBefore = summary.listed.size();
            try {
                if (run.Import(cells, row, summary))
                    ++summary.added;
                else
                    ++summary.updated;
                record.Commit();
            } catch (const ESkipRecord& skip) {
                // Drops what this record listed before it failed, such as a flag warning, so a
                // skipped row shows only its reason.
                summary.listed.resize(listedBefore);
                summary.listed.append({row, skip.reason, true});
                ++summary.skipped;
            } catch (const EStopRun&) {
                // Caught ahead of the EQuorvisError handler it derives from, so a run-ending fault
                // is not taken for one bad record.
                throw;
            } catch (const EQuorvisError& error) {
                summary.listed.resize(listedBefore);
                summary.listed.append({row, error.Message(), true});
                ++summary.skipped;
            }
        }
        // Checked once more after the last record, so a cancel during it still takes back the
        // whole run.
        if (progress.Cancelled())
            throw EImportCancelled(LangStr(5875));
        transaction.Commit();
    }
    return summary;
}
