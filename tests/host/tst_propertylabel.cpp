/*
 * Pins down how a contact property's label is stored and shown. setPropertyLabel takes one word:
 * if the property's category knows it, it becomes the label and the custom label is emptied;
 * otherwise the label becomes "other" and the word is kept as the custom label. propertyLabel goes
 * the other way and prefers the custom label, so an unknown word such as "Home" for a phone is
 * stored as "other" plus "Home" and shown as "Home". The tables list the accepted words for each
 * category.
 */
#include "host/ioscontactaddress.h"
#include "host/ioscontactdate.h"
#include "host/ioscontactim.h"
#include "host/ioscontactsimpleproperty.h"

#include <QtTest>

#include <memory>

// Lets the enum travel through a QVariant, which the test table needs for its category column. It
// has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(IosContactProperty::ContactPropertyCategory)

namespace {

// Address, date and instant message have classes of their own that set their category themselves;
// any other category is handed to the simple property.
std::unique_ptr<IosContactProperty> makeProperty(IosContactProperty::ContactPropertyCategory category)
{
    switch (category) {
    case IosContactProperty::CategoryAddress: return std::make_unique<IosContactAddress>();
    case IosContactProperty::CategoryDate: return std::make_unique<IosContactDate>();
    case IosContactProperty::CategoryInstantMessage: return std::make_unique<IosContactIM>();
    default: return std::make_unique<IosContactSimpleProperty>(category);
    }
}

} // namespace

class TestPropertyLabel : public QObject
{
    Q_OBJECT

private slots:
    void categories();
    void setPropertyLabel_data();
    void setPropertyLabel();
    void propertyLabel_data();
    void propertyLabel();
    void storageIsNotReachable();
};

void TestPropertyLabel::categories()
{
    // The numbers are written out so that a changed enum value fails here, even if the code would
    // still compile.
    QCOMPARE(int(IosContactAddress().category()), 5);
    QCOMPARE(int(IosContactDate().category()), 12);
    QCOMPARE(int(IosContactIM().category()), 13);
    QCOMPARE(int(IosContactSimpleProperty(IosContactProperty::CategoryPhone).category()), 3);
    QCOMPARE(int(IosContactSimpleProperty(IosContactProperty::CategoryEmail).category()), 4);
    QCOMPARE(int(IosContactSimpleProperty(IosContactProperty::CategoryUrl).category()), 22);
    QCOMPARE(int(IosContactSimpleProperty(IosContactProperty::CategoryRelatedName).category()), 23);
}

void TestPropertyLabel::setPropertyLabel_data()
{
    QTest::addColumn<IosContactProperty::ContactPropertyCategory>("category");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("customLabel");

    const auto phone = IosContactProperty::CategoryPhone;
    const auto email = IosContactProperty::CategoryEmail;
    const auto address = IosContactProperty::CategoryAddress;
    const auto date = IosContactProperty::CategoryDate;
    const auto related = IosContactProperty::CategoryRelatedName;
    const auto url = IosContactProperty::CategoryUrl;
    const auto im = IosContactProperty::CategoryInstantMessage;

    for (const char *word : {"home", "work", "iPhone", "mobile", "main", "home fax", "work fax",
                             "other fax", "pager", "other"})
        QTest::addRow("phone %s", word) << phone << word << word << "";
    for (const char *word : {"home", "work", "other"}) {
        QTest::addRow("email %s", word) << email << word << word << "";
        QTest::addRow("address %s", word) << address << word << word << "";
        QTest::addRow("im %s", word) << im << word << word << "";
    }
    // Although it names a service, this word is not among the known e-mail words, so it takes the
    // custom route.
    QTest::newRow("email iCloud is kept as the user's own") << email << "iCloud" << "other" << "iCloud";
    QTest::newRow("date anniversary") << date << "anniversary" << "anniversary" << "";
    for (const char *word : {"mother", "father", "parent", "brother", "sister", "child", "friend",
                             "spouse", "partner", "assistant", "manager", "other"})
        QTest::addRow("related %s", word) << related << word << word << "";
    for (const char *word : {"home page", "home", "work", "other"})
        QTest::addRow("url %s", word) << url << word << word << "";

    // Matching is case-sensitive: "home" is a known phone word, "Home" is not.
    QTest::newRow("capitalised word is custom") << phone << "Home" << "other" << "Home";
    QTest::newRow("word of another kind") << phone << "anniversary" << "other" << "anniversary";
    QTest::newRow("iPhone is no e-mail word") << email << "iPhone" << "other" << "iPhone";
    QTest::newRow("mobile is no address word") << address << "mobile" << "other" << "mobile";
    QTest::newRow("home page only for URLs") << im << "home page" << "other" << "home page";
    QTest::newRow("own text") << related << QString::fromUtf8("Großmutter") << "other"
                              << QString::fromUtf8("Großmutter");
    // An empty word also falls back to "other", and the custom label stays empty.
    QTest::newRow("empty word") << phone << "" << "other" << "";
}

void TestPropertyLabel::setPropertyLabel()
{
    QFETCH(IosContactProperty::ContactPropertyCategory, category);
    QFETCH(QString, word);
    QFETCH(QString, label);
    QFETCH(QString, customLabel);

    const std::unique_ptr<IosContactProperty> property = makeProperty(category);
    // Both fields start with leftover text, so a row expecting an empty custom label passes only
    // if the function clears it, and the label must be overwritten too.
    property->label = QStringLiteral("stale");
    property->customLabel = QStringLiteral("stale");
    ::setPropertyLabel(*property, word);
    QCOMPARE(property->label, label);
    QCOMPARE(property->customLabel, customLabel);
}

void TestPropertyLabel::propertyLabel_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("customLabel");
    QTest::addColumn<QString>("shown");
    QTest::newRow("standard") << "home" << "" << "home";
    QTest::newRow("custom wins") << "other" << "Boat" << "Boat";
    QTest::newRow("neither") << "" << "" << "";
}

void TestPropertyLabel::propertyLabel()
{
    QFETCH(QString, label);
    QFETCH(QString, customLabel);
    QFETCH(QString, shown);
    IosContactSimpleProperty property(IosContactProperty::CategoryPhone);
    property.label = label;
    property.customLabel = customLabel;
    // The leading :: is required: inside this class the test slot of the same name hides the free
    // function.
    QCOMPARE(::propertyLabel(property), shown);
}

void TestPropertyLabel::storageIsNotReachable()
{
    IosContactIM im;
    // With a null pointer as the storage argument, reading and writing must both report false.
    QVERIFY(!im.parse(nullptr));
    QVERIFY(!im.serialize(1, QStringLiteral("key"), nullptr, true));
}

QTEST_APPLESS_MAIN(TestPropertyLabel)
#include "tst_propertylabel.moc"
