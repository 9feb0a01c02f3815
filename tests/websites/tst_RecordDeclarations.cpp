/*
 * Checks each store record class's declaration against the store's table layout through
 * RecordSchemaProblems. After registration, the class list must equal a fixed set of names, each
 * with a declaration. A data-driven test then runs the check once per registered class and expects
 * no problems. Five small declarations, each with exactly one fault, show that the check reports
 * that fault as one exact message.
 */
#include "TRecordClasses.h"
#include "TRecordDeclaration.h"
#include "TRecordSchemaCheck.h"
#include "TStoreRecordClasses.h"

#include <QtTest>

// Lets a declaration pointer be a column of QTest data. The rows hold pointers to static objects,
// so the pointers outlive the data function.
Q_DECLARE_METATYPE(const TRecordDeclaration*)

class tst_RecordDeclarations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyStoreRecordClassIsRegistered();
    void declarationsAgreeWithTheStoreLayout_data();
    void declarationsAgreeWithTheStoreLayout();
    void checkFindsWhatDisagrees_data();
    void checkFindsWhatDisagrees();
};

void tst_RecordDeclarations::initTestCase()
{
    // Fills the TRecordClasses registry that every test below reads.
    RegisterStoreRecordClasses();
}

void tst_RecordDeclarations::everyStoreRecordClassIsRegistered()
{
    QStringList names = TRecordClasses::Names();
    // Sorting makes the comparison independent of the order of registration.
    names.sort();
    QCOMPARE(names, QStringList({"TAcceptedAccount", "TAcceptedCard", "TAdditionalPage", "TCategory", "TCustomField",
                                 "TCustomer", "TCustomerGroup", "TEmailTemplate", "TFTPSite", "TFreightRange",
                                 "TMerchant", "TOrder", "TOrderProduct", "TOrderProperty", "TPaymentMethod", "TProduct",
                                 "TProductCustomField", "TProductFile", "TPromotion", "TTax", "TUploadFile", "TWorkFlow"}));
    for (const QString& name : names)
        QVERIFY2(TRecordClasses::Find(name)->declaration, qPrintable(name));
}

void tst_RecordDeclarations::declarationsAgreeWithTheStoreLayout_data()
{
    QTest::addColumn<QString>("className");
    // One row per registered class, named after it, so a failure names the class.
    for (const QString& name : TRecordClasses::Names())
        QTest::newRow(qPrintable(name)) << name;
}

void tst_RecordDeclarations::declarationsAgreeWithTheStoreLayout()
{
    QFETCH(QString, className);
    const TRecordClass* recordClass = TRecordClasses::Find(className);
    // Checked first, because the check below dereferences the declaration.
    QVERIFY(recordClass && recordClass->declaration);
    const QStringList problems = RecordSchemaProblems(*recordClass->declaration);
    // On failure every problem is printed, one per line.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

namespace {


// Each declaration gets one thing wrong.
struct Misspelt : TRecordDeclaration
{
    // All five use the class name TBad; they differ only in the table and in the one column they
    // declare.
    Misspelt() : TRecordDeclaration("TBad", "Taxes") {}
    TColumn<QString> Name{this, "Name", "TaxNmae", P::String};
};
struct WrongType : TRecordDeclaration
{
    WrongType() : TRecordDeclaration("TBad", "Taxes") {}
    // A money property bound to a column the store declares FLOAT, which the check rejects.
    TColumn<TMoney> Rate{this, "Rate", "TaxPercentage", P::Currency};
};
struct NoTable : TRecordDeclaration
{
    // No columns at all, so the unknown table is the only fault.
    NoTable() : TRecordDeclaration("TBad", "Taxation") {}
};
struct ReadOnlyImported : TRecordDeclaration
{
    ReadOnlyImported() : TRecordDeclaration("TBad", "Taxes") {}
    // ReadOnly together with Import asks the import to write a property that cannot be written.
    TColumn<quint32> ID{this, "ID", "TaxID", P::Unsigned, ReadOnly | Import};
};
struct UnpublishedExported : TRecordDeclaration
{
    UnpublishedExported() : TRecordDeclaration("TBad", "Taxes") {}
    // Unpublished together with Export asks the export to read a property that cannot be read.
    TColumn<QString> Name{this, "Name", "TaxName", P::String, Unpublished | Export};
};

} // namespace

void tst_RecordDeclarations::checkFindsWhatDisagrees_data()
{
    // Static, so the pointers placed in the rows are still valid when the test function runs
    // later.
    static const Misspelt misspelt;
    static const WrongType wrongType;
    static const NoTable noTable;
    static const ReadOnlyImported readOnlyImported;
    static const UnpublishedExported unpublishedExported;
    QTest::addColumn<const TRecordDeclaration*>("declaration");
    QTest::addColumn<QString>("expected");
    QTest::newRow("misspelt column") << static_cast<const TRecordDeclaration*>(&misspelt)
                                     << "TBad.Name: the table Taxes has no column TaxNmae";
    QTest::newRow("type the column cannot hold") << static_cast<const TRecordDeclaration*>(&wrongType)
                                                 << "TBad.Rate: the column Taxes.TaxPercentage is declared FLOAT";
    QTest::newRow("missing table") << static_cast<const TRecordDeclaration*>(&noTable)
                                   << "TBad: the store has no table Taxation";
    QTest::newRow("read-only property imported") << static_cast<const TRecordDeclaration*>(&readOnlyImported)
                                                 << "TBad: the import field ID is no writable property";
    QTest::newRow("unpublished column exported") << static_cast<const TRecordDeclaration*>(&unpublishedExported)
                                                 << "TBad: the export field Name is no readable property";
}

void tst_RecordDeclarations::checkFindsWhatDisagrees()
{
    QFETCH(const TRecordDeclaration*, declaration);
    QFETCH(QString, expected);
    // Each faulty declaration yields exactly one problem, matched word for word.
    QCOMPARE(RecordSchemaProblems(*declaration), QStringList{expected});
}

// No widgets are made, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_RecordDeclarations)
#include "tst_RecordDeclarations.moc"
