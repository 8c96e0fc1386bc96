/*
 * Checks how the two cached rate tables and the signed configuration are stored in a folder and
 * read back, and what takes over when they are missing, unreadable or partly wrong. The fixture
 * puts bytes straight into a slot's file, so that a test can plant damage there, and the results
 * are compared with the built-in seeds. Each slot falls back to its own seed first; then load lays
 * the main table over the wider one. The configuration has no seed: one that fails its check is
 * simply absent.
 */
#include "store/CachedRates.h"

#include "tools/RatesSigner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Rates are given as text so that they stay exact decimals; each must parse, as the result is used
// unchecked. The fetch time is fixed, so tables with the same date and rates compare equal.
CurrencyRates table(std::string date, std::initializer_list<std::pair<const char*, const char*>> rates)
{
    CurrencyRates result;
    result.date = std::move(date);
    for (auto [code, rate] : rates)
        result.perUSD[code] = *Decimal::parse(rate);
    result.fetchedAt = instantFromSecondsSince1970(1700000000);
    return result;
}

class CachedRatesTest : public ::testing::Test {
protected:
    QTemporaryDir folder;

    // Opening the file empties it, so a second write to a slot replaces the first. The file is
    // closed on return, before a test reads it.
    void write(CachedRates::Slot slot, const QByteArray& bytes)
    {
        QFile file(QDir(folder.path()).filePath(CachedRates::fileName(slot)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void write(CachedRates::Slot slot, const CurrencyRates& rates)
    {
        write(slot, QByteArray::fromStdString(rates.toCacheJson()));
    }
};

} // namespace

TEST_F(CachedRatesTest, UsesTheSeedsOnAFreshMachine)
{
    auto seed = CurrencyRates::seed();
    ASSERT_TRUE(seed);
    // In a merge the table it is called on wins for codes both have, so the main seed comes first.
    EXPECT_EQ(CachedRates::load(folder.path()), seed->merging(CurrencyRates::widerSeed()));
    EXPECT_EQ(CachedRates::load(QString()), CachedRates::load(folder.path()));
    // Guards against the comparisons above passing with tables that lack everyday currencies.
    EXPECT_TRUE(CachedRates::load(folder.path())->perUSD.contains("INR"));
}

TEST_F(CachedRatesTest, PutsTheMainTableOverTheWiderOne)
{
    write(CachedRates::Slot::Main, table("2024-05-01", {{"USD", "1"}, {"INR", "90"}}));
    write(CachedRates::Slot::Wider, table("2024-04-30", {{"INR", "1"}, {"KES", "129.5"}}));
    auto rates = CachedRates::load(folder.path());
    ASSERT_TRUE(rates);
    EXPECT_EQ(rates->date, "2024-05-01");
    EXPECT_EQ(rates->fetchedAt, instantFromSecondsSince1970(1700000000));
    // INR is in both files and keeps the main table's 90, not the wider one's 1; KES is only in
    // the wider one and is added.
    EXPECT_EQ(rates->perUSD, (table("", {{"USD", "1"}, {"INR", "90"}, {"KES", "129.5"}}).perUSD));
}

TEST_F(CachedRatesTest, FallsBackToTheSeedOfEachSlotThatCannotBeRead)
{
    auto seed = *CurrencyRates::seed();
    auto widerSeed = CurrencyRates::widerSeed();
    const CurrencyRates cached = table("2024-05-01", {{"USD", "1"}, {"INR", "90"}});
    // Nothing at all, text that isn't JSON, JSON without rates, and a file one byte over the size
    // cap.
    const std::vector<QByteArray> unreadable {
        "", "not json", R"({"date": "2024-05-01"})", QByteArray(qsizetype(CurrencyRates::maxFeedBytes) + 1, ' ')};
    for (const auto& bytes : unreadable) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        // One slot is damaged while the other is good, then the reverse: a bad file must not cost
        // the good one its rates.
        write(CachedRates::Slot::Main, bytes);
        write(CachedRates::Slot::Wider, cached);
        EXPECT_EQ(CachedRates::load(folder.path()), seed.merging(cached));

        write(CachedRates::Slot::Main, cached);
        write(CachedRates::Slot::Wider, bytes);
        EXPECT_EQ(CachedRates::load(folder.path()), cached.merging(widerSeed));
    }

    // A folder where the file should be.
    QFile::remove(QDir(folder.path()).filePath(CachedRates::fileName(CachedRates::Slot::Main)));
    // A folder can't be read as a file. Unlike readOrSeed, read reports that as no table and
    // leaves the fallback to its caller.
    ASSERT_TRUE(QDir(folder.path()).mkdir(CachedRates::fileName(CachedRates::Slot::Main)));
    EXPECT_EQ(CachedRates::read(folder.path(), CachedRates::Slot::Main), std::nullopt);
}

TEST_F(CachedRatesTest, AZeroOrNegativeRateTakesTheSeedsRate)
{
    const auto seed = *CurrencyRates::seed();
    const auto widerSeed = *CurrencyRates::widerSeed();
    write(CachedRates::Slot::Main, table("2024-05-01", {{"USD", "1"}, {"INR", "0"}, {"EUR", "-0.9"}, {"GBP", "0.8"}}));
    write(CachedRates::Slot::Wider, table("2024-04-30", {{"KES", "0"}, {"AED", "3.6"}}));

    auto main = CachedRates::readOrSeed(folder.path(), CachedRates::Slot::Main);
    ASSERT_TRUE(main);
    // The table keeps its own date even though two of its rates now come from the seed.
    EXPECT_EQ(main->date, "2024-05-01");
    // Only codes already in the table are mended: INR and EUR take the seed's rates, GBP keeps
    // 0.8, and no other code of the seed is added. The outer parentheses keep the commas in the
    // map's type from splitting the macro's arguments.
    EXPECT_EQ(main->perUSD,
        (std::map<std::string, Decimal> {{"USD", *Decimal::parse("1")}, {"INR", seed.perUSD.at("INR")},
            {"EUR", seed.perUSD.at("EUR")}, {"GBP", *Decimal::parse("0.8")}}));
    auto wider = CachedRates::readOrSeed(folder.path(), CachedRates::Slot::Wider);
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->perUSD,
        (std::map<std::string, Decimal> {{"KES", widerSeed.perUSD.at("KES")}, {"AED", *Decimal::parse("3.6")}}));
    EXPECT_EQ(CachedRates::load(folder.path())->perUSD.at("KES"), widerSeed.perUSD.at("KES"));
}

TEST_F(CachedRatesTest, ATableOfJunkCodesGivesWayToTheSeed)
{
    QByteArray junk = R"({"date":"2024-05-01","fetchedAt":736000000,"perUSD":{"USD":1)";
    // Each entry takes 13 bytes, so 60000 of them come to about 780 kB.
    for (int i = 0; i < 60000; ++i)
        junk += ",\"J" + QByteArray::number(1000000 + i) + "\":1";
    junk += "}}";
    // The table must fit under the size cap, or it would be refused for its size and not for its
    // codes.
    ASSERT_LT(junk.size(), qsizetype(CurrencyRates::maxFeedBytes));
    write(CachedRates::Slot::Main, junk);
    EXPECT_EQ(CachedRates::readOrSeed(folder.path(), CachedRates::Slot::Main), CurrencyRates::seed());

    // A few bad codes cost only themselves: lower case, spaces and markup are dropped, USD and INR
    // stay. The missing fetch time doesn't make the table unreadable.
    write(CachedRates::Slot::Main, R"({"date":"2024-05-01","perUSD":{"USD":1,"INR":90,"inr":1,"I N R":1,"<b>":1}})");
    EXPECT_EQ(CachedRates::read(folder.path(), CachedRates::Slot::Main)->perUSD,
        (table("", {{"USD", "1"}, {"INR", "90"}}).perUSD));
}

TEST_F(CachedRatesTest, WritesEachFileWholeForItsOwnerOnly)
{
    const QString nested = QDir(folder.path()).filePath("data/Numbrook");
    const CurrencyRates cached = table("2024-05-01", {{"USD", "1"}, {"INR", "90"}});
    ASSERT_TRUE(QDir().mkpath(nested));
    // A file left by an older version, readable by everyone, is replaced by one that is not.
    QFile old(QDir(nested).filePath(CachedRates::fileName(CachedRates::Slot::Main)));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // With these bits set, overwriting the file in place would keep them and fail the 0600 check
    // below.
    ASSERT_TRUE(old.setPermissions(old.permissions() | QFile::ReadGroup | QFile::ReadOther));

    EXPECT_TRUE(CachedRates::write(nested, CachedRates::Slot::Main, cached));
    EXPECT_TRUE(CachedRates::write(nested, CachedRates::Slot::Wider, cached));
    // Writing doesn't check the configuration; even "{}" is stored, since the signature is checked
    // on reading.
    EXPECT_TRUE(CachedRates::writeConfig(nested, "{}"));
    const QStringList names {"rates-config.json", "rates-wider.json", "rates.json"};
    // The exact list also shows that no other visible file, such as a temporary one, stays behind.
    EXPECT_EQ(QDir(nested).entryList(QDir::Files, QDir::Name), names);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        struct stat status { };
        ASSERT_EQ(::stat(QFile::encodeName(QDir(nested).filePath(name)).constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(CachedRates::read(nested, CachedRates::Slot::Main), cached);

    // The folder is made when missing, the user's alone; where a file stands in its way nothing is written.
    const QString fresh = QDir(folder.path()).filePath("fresh/Numbrook");
    EXPECT_TRUE(CachedRates::write(fresh, CachedRates::Slot::Wider, cached));
    EXPECT_EQ(CachedRates::read(fresh, CachedRates::Slot::Wider), cached);
    struct stat folderStatus { };
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &folderStatus), 0);
    EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);
    // rates.json is a file by now, so no folder can be made beneath it.
    const QString blocked = QDir(nested).filePath("rates.json/inside");
    EXPECT_FALSE(CachedRates::write(blocked, CachedRates::Slot::Main, cached));
    EXPECT_FALSE(CachedRates::write(QString(), CachedRates::Slot::Main, cached));
}

TEST_F(CachedRatesTest, VerifiesTheCachedConfigurationAtEveryRead)
{
    const RatesSigner signer = RatesSigner::generate();
    const std::string key = signer.publicKeyBase64();
    const std::string payload = R"({"schema":1,"updated":"2026-11-30",)"
                                R"("primary":{"url":"https://rates.example.com/latest","format":"frankfurter"},)"
                                R"("wider":{"url":"https://cdn.example.net/usd.json","format":"currency-api"}})";
    const std::string document = signer.document(payload);
    // Shows that the document is valid before it is cached, so each refusal below comes from what
    // that step changed.
    const auto expected = RatesConfig::verified(document, key);
    ASSERT_TRUE(expected);

    EXPECT_EQ(CachedRates::readConfig(folder.path(), key), std::nullopt);
    ASSERT_TRUE(CachedRates::writeConfig(folder.path(), QByteArray::fromStdString(document)));
    EXPECT_EQ(CachedRates::readConfig(folder.path(), key), expected);
    // The same bytes under another key pair's public key are refused.
    EXPECT_EQ(CachedRates::readConfig(folder.path(), RatesSigner::generate().publicKeyBase64()), std::nullopt);
    EXPECT_EQ(CachedRates::readConfig(QString(), key), std::nullopt);

    std::string tampered = document;
    // The new date has the same length and leaves the JSON well formed, so only the signature can
    // give the change away. If the date weren't found, replace would throw instead of leaving the
    // document as it was.
    tampered.replace(tampered.find("2026-11-30"), 10, "2026-12-30");
    ASSERT_TRUE(CachedRates::writeConfig(folder.path(), QByteArray::fromStdString(tampered)));
    EXPECT_EQ(CachedRates::readConfig(folder.path(), key), std::nullopt);

    std::string padded = payload;
    // Spaces before the closing brace are valid JSON, and the padded text is signed afresh, so its
    // size is the only ground for refusal.
    padded.insert(padded.size() - 1, RatesConfig::maxDocumentBytes, ' ');
    ASSERT_TRUE(CachedRates::writeConfig(folder.path(), QByteArray::fromStdString(signer.document(padded))));
    EXPECT_EQ(CachedRates::readConfig(folder.path(), key), std::nullopt);
}
