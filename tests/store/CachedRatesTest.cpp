#include "store/CachedRates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(CachedRates::load(folder.path()), seed->merging(CurrencyRates::widerSeed()));
    EXPECT_EQ(CachedRates::load(QString()), CachedRates::load(folder.path()));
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
    EXPECT_EQ(rates->perUSD, (table("", {{"USD", "1"}, {"INR", "90"}, {"KES", "129.5"}}).perUSD));
}

TEST_F(CachedRatesTest, FallsBackToTheSeedOfEachSlotThatCannotBeRead)
{
    auto seed = *CurrencyRates::seed();
    auto widerSeed = CurrencyRates::widerSeed();
    const CurrencyRates cached = table("2024-05-01", {{"USD", "1"}, {"INR", "90"}});
    const std::vector<QByteArray> unreadable {
        "", "not json", R"({"date": "2024-05-01"})", QByteArray(qsizetype(CurrencyRates::maxFeedBytes) + 1, ' ')};
    for (const auto& bytes : unreadable) {
        SCOPED_TRACE(bytes.left(40).toStdString());
        write(CachedRates::Slot::Main, bytes);
        write(CachedRates::Slot::Wider, cached);
        EXPECT_EQ(CachedRates::load(folder.path()), seed.merging(cached));

        write(CachedRates::Slot::Main, cached);
        write(CachedRates::Slot::Wider, bytes);
        EXPECT_EQ(CachedRates::load(folder.path()), cached.merging(widerSeed));
    }

    // A folder where the file should be.
    QFile::remove(QDir(folder.path()).filePath(CachedRates::fileName(CachedRates::Slot::Main)));
    ASSERT_TRUE(QDir(folder.path()).mkdir(CachedRates::fileName(CachedRates::Slot::Main)));
    EXPECT_EQ(CachedRates::read(folder.path(), CachedRates::Slot::Main), std::nullopt);
}
