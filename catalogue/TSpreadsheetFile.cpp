/*
 * Writes rows into a single-sheet .xlsx workbook with libxlsxwriter, always into a freshly
 * reserved temporary file in the target's folder that then replaces the target. Fail turns every
 * failure into one EQuorvisError built from language string 5017, the native form of the target's
 * path and a reason. SheetName makes a worksheet name that the library accepts. Write reserves the
 * name, fills and closes the workbook, and only then deletes the old file and renames the
 * temporary one over it.
 */
#include "TSpreadsheetFile.h"

#include "EQuorvisError.h"
#include "TGlobalResourceManager.h"
#include "TMoney.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace {

[[noreturn]] void Fail(const QString& fileName, const QString& reason)
{
    // The reason comes from Qt, from libxlsxwriter's error text or from a fixed phrase, so each of
    // Write's failures reports the same way.
    throw EQuorvisError(LangStr(5017).arg(QDir::toNativeSeparators(fileName), reason));
}

// Worksheet names may not hold []:*?/\ and are at most 31 characters.
QByteArray SheetName(const QString& name)
{
    // Example: "A/B: Roses*" loses '/', ':' and '*' to become "AB Roses"; trimming after the cut
    // to 31 drops a trailing space that the cut leaves behind, and a name with nothing left
    // becomes "Sheet1".
    QString clean = name;
    for (QChar c : QStringLiteral("[]:*?/\\"))
        clean.remove(c);
    clean = clean.left(31).trimmed();
    return (clean.isEmpty() ? QStringLiteral("Sheet1") : clean).toUtf8();
}

} // namespace

void TSpreadsheetFile::Write(const QString& fileName, const QString& sheetName, const QStringList& headings,
                             const QList<QVariantList>& rows)
{
    const QFileInfo target(fileName);
    QString temporary;
    {
        // The hidden name sits in the target's own folder, so the final rename does not move the
        // file to another file system; the six X's are replaced by Qt to make the name unique.
        QTemporaryFile reserve(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
        // The reserved file must outlive this block, which closes it so that libxlsxwriter can
        // open the same name for writing.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            Fail(fileName, reserve.errorString());
        temporary = reserve.fileName();
    }
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter accepts rows only in ascending order, which the loops
    // below keep: row 0 for the headings, then each row in turn.
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(temporary).constData(), &options);
    if (!book) {
        QFile::remove(temporary);
        Fail(fileName, QStringLiteral("cannot start the workbook"));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, SheetName(sheetName).constData());
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "0.00");

    for (int c = 0; c < headings.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headings.at(c).toUtf8().constData(), bold);
    lxw_row_t r = 1;
    for (const QVariantList& row : rows) {
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            const lxw_col_t col = lxw_col_t(c);
            if (v.isNull())
                continue;
            // TMoney is tested first because its type is none of the built-in ones; its numbers
            // get the two-decimal format, while any type not listed (QString included) is written
            // as text.
            if (v.typeId() == qMetaTypeId<TMoney>())
                worksheet_write_number(sheet, r, col, v.value<TMoney>().ToDouble(), money);
            else if (v.typeId() == QMetaType::Bool)
                worksheet_write_boolean(sheet, r, col, v.toBool(), nullptr);
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                worksheet_write_number(sheet, r, col, v.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, r, col, v.toString().toUtf8().constData(), nullptr);
        }
        ++r;
    }
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(temporary);
        Fail(fileName, QString::fromUtf8(lxw_strerror(error)));
    }
    // QFile::rename does not replace an existing file, so the old file has to go first.
    QFile::remove(fileName);
    if (!QFile::rename(temporary, fileName)) {
        QFile::remove(temporary);
        Fail(fileName, QStringLiteral("cannot rename %1").arg(QDir::toNativeSeparators(temporary)));
    }
}
