// The company ledger on a real PostgreSQL server: roles that see only their
// cars, a PC's ledger pushed into it twice, and where the ledger is found.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/ledger/Ledger.h"
#include "store/ledger/LedgerLocation.h"
#include "store/ledger/LedgerSchema.h"
#include "store/ledger/LedgerUrl.h"
#include "tests/support/LedgerTestData.h"
#include "tests/support/PgTestServer.h"
#include "tests/support/TestSupport.h"

namespace ml::ledger {
namespace {

using test::LedgerDrive;
using test::LedgerImage;
using test::LedgerJoin;

constexpr int32_t kMonday = 1772409600;  // 2026-03-02 09:00 in Seoul

TEST(LedgerLocation, TheCommandLineThenTheEnvironmentThenTheSettingsThenTheFile) {
    const std::string url = "postgresql://kim@db.example:5432/fleet?sslmode=require";
    EXPECT_EQ(ChooseLedgerPath({"/x.sqlite3", "/y.sqlite3", url, "/opt", "", "/home/k"}), "/x.sqlite3");
    EXPECT_EQ(ChooseLedgerPath({"", "/y.sqlite3", url, "/opt", "", "/home/k"}), "/y.sqlite3");
    EXPECT_EQ(ChooseLedgerPath({"", "", url, "/opt", "", "/home/k"}), url);
    EXPECT_EQ(ChooseLedgerPath({"", "", "", "", "", "/home/k"}), "/home/k/.local/share/MileLedger/ledger.sqlite3");

    const std::pair<const char*, bool> passwords[] = {
        {"postgresql://kim:secret@db/fleet", true},          {"postgres://db/fleet?sslmode=require&password=x", true},
        {"postgresql://kim@db:5432/fleet", false},           {"postgresql://[::1]:5432/fleet?user=kim", false},
        {"postgresql://kim@db/fleet?passwordless=1", false},
    };
    for (const auto& [where, has] : passwords) EXPECT_EQ(LedgerUrlHasPassword(where), has) << where;
    std::unique_ptr<Ledger> ledger;
    const Status s = OpenLedger("postgresql://kim:secret@127.0.0.1:1/fleet", "tester", ledger);
    EXPECT_EQ(s.code(), Status::Code::Refused);
    EXPECT_NE(s.message().find("PGPASSWORD"), std::string::npos) << s.message();
}

class FleetLedger : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        server = test::PgTestServer::Get(whyNot);
        if (server == nullptr && test::PgTestServer::ProgramsMissing()) GTEST_SKIP() << whyNot;
        ASSERT_NE(server, nullptr) << whyNot;
        if (!test::FileExists(test::CliPath())) GTEST_SKIP() << "mileledger-cli not built";
        database = server->NewDatabase();
        ASSERT_FALSE(database.empty());
    }

    std::string Cli(const std::string& location, std::vector<std::string> args) {
        args.insert(args.begin(), {test::CliPath(), "ledger", "--ledger", location});
        const test::ProcessResult r =
            test::RunProcess(args, {"MILELEDGER_SETTINGS=" + dir.File("Setting.ini"), "TZ=Asia/Seoul"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    std::unique_ptr<Ledger> As(const std::string& role) {
        std::unique_ptr<Ledger> ledger;
        const Status s = OpenLedger(server->Url(database, role), "tester", ledger);
        EXPECT_TRUE(s.ok()) << s.message();
        return ledger;
    }

    static void Import(Ledger& ledger, const char* car, const FixList& fixes, const char* port = "/dev/ttyUSB0") {
        ImportRequest request;
        request.source = port;
        request.raw = LedgerImage(fixes);
        ImportResult result;
        const Status s = ledger.Import(car, Car{}, request, result);
        EXPECT_TRUE(s.ok()) << s.message();
    }

    static int64_t FirstTrip(Ledger& ledger, const char* car) {
        std::vector<Trip> trips;
        EXPECT_TRUE(ledger.Trips(car, std::nullopt, trips).ok());
        return trips.empty() ? 0 : trips[0].id;
    }

    test::ScopedTimeZone zone{"Asia/Seoul"};
    test::TempDir dir;
    test::PgTestServer* server = nullptr;
    std::string database;
};

TEST_F(FleetLedger, ADriverSeesOnlyHisCarsAndTheAccountantReadsThemAll) {
    const std::string admin = server->Url(database);
    EXPECT_EQ(Cli(admin, {"migrate"}), "schema version " + std::to_string(ledger::LatestSchemaVersion()) + "\n");
    ASSERT_EQ(server->Sql("postgres", "CREATE ROLE kim LOGIN; CREATE ROLE lee LOGIN; CREATE ROLE accountant LOGIN"),
              "");
    auto owner = As("postgres");
    Import(*owner, "11가1111", LedgerDrive(kMonday, 300));
    Import(*owner, "22나2222", LedgerDrive(kMonday, 300, 35.1f));
    EXPECT_EQ(Cli(admin, {"grant", "--role", "kim", "--car", "11가1111"}), "kim\t11가1111\tedit\n");
    Cli(admin, {"grant", "--role", "lee", "--car", "22나2222", "--car", "33다3333"});  // the third car is new
    EXPECT_EQ(Cli(admin, {"grant", "--role", "accountant", "--all-cars"}), "accountant\t*\tread\n");

    auto kim = As("kim");
    std::vector<Car> cars;
    ASSERT_TRUE(kim->Cars(cars).ok());
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars[0].regNo, "11가1111");
    std::vector<Trip> trips;
    EXPECT_EQ(kim->Trips("22나2222", std::nullopt, trips).message(), "등록되지 않은 차량입니다: 22나2222");
    TripEdit edit;
    edit.use = Use::Business;
    const int64_t others[] = {FirstTrip(*owner, "22나2222")}, own[] = {FirstTrip(*kim, "11가1111")};
    EXPECT_NE(kim->Classify(others, edit).message().find("없습니다"), std::string::npos);
    EXPECT_TRUE(kim->Classify(own, edit).ok());
    Import(*kim, "11가1111", LedgerDrive(kMonday + 3600, 300));
    ImportRequest request;
    request.raw = LedgerImage(LedgerDrive(kMonday + 7200, 60));
    ImportResult result;
    EXPECT_NE(kim->Import("22나2222", Car{}, request, result).message().find("권한이 없습니다"), std::string::npos);

    std::vector<HistoryEntry> history;
    ASSERT_TRUE(owner->History("11가1111", history).ok());
    EXPECT_EQ(history.back().by, "kim") << "the history names the role";

    auto accountant = As("accountant");
    EXPECT_EQ(accountant->Classify(own, edit).code(), Status::Code::Invalid);
    // The rules are the company's: a driver may change them, the accountant
    // reads them only.
    RuleSet rules;
    int64_t revision = 0;
    ASSERT_TRUE(kim->Rules(rules, revision).ok());
    const Status saved = kim->SaveRules(test::OfficeRules(), revision);
    EXPECT_TRUE(saved.ok()) << saved.message();
    ASSERT_TRUE(accountant->Rules(rules, revision).ok());
    EXPECT_EQ(rules, test::OfficeRules());
    EXPECT_NE(accountant->SaveRules(rules, revision).message().find("권한이 없습니다"), std::string::npos);
    ASSERT_TRUE(accountant->Cars(cars).ok());
    EXPECT_EQ(cars.size(), 3u);
}

TEST_F(FleetLedger, PushingTwiceGivesTheSameDatabase) {
    const FixList d1 = LedgerDrive(kMonday, 300), d2 = LedgerDrive(kMonday + 3600, 300),
                  d3 = LedgerDrive(kMonday + 7200, 300);
    // The company has the first download already, from another PC.
    std::unique_ptr<Ledger> company;
    ASSERT_TRUE(OpenLedger(server->Url(database), "other-pc", company, true).ok());
    Import(*company, "12가3456", LedgerJoin({d1, d2}), "COM3");
    // This PC has it too, a later one, a classified trip and a reading.
    const std::string pc = dir.File("pc.sqlite3");
    std::unique_ptr<Ledger> local;
    ASSERT_TRUE(OpenLedger(pc, "laptop", local).ok());
    Import(*local, "12가3456", LedgerJoin({d1, d2}));
    Import(*local, "12가3456", LedgerJoin({d2, d3}));
    std::vector<Trip> trips;
    ASSERT_TRUE(local->Trips("12가3456", std::nullopt, trips).ok());
    TripEdit edit;
    edit.use = Use::Business;
    edit.purpose = "납품";
    const int64_t second[] = {trips.at(1).id};
    ASSERT_TRUE(local->Classify(second, edit).ok());
    OdometerReading reading;
    ASSERT_TRUE(local->AddReading("12가3456", kMonday - 60, 25000.0, "", reading).ok());
    int64_t revision = 0;
    ASSERT_TRUE(local->SaveRules(test::OfficeRules(), revision).ok());
    local.reset();

    const std::string first = Cli(pc, {"push", "--to", server->Url(database)});
    EXPECT_EQ(first.rfind("12가3456\t2 downloads\t300 fixes\t1 trips rebuilt\t1 classified\t1 readings\t", 0), 0u)
        << first;
    // Every record the company keeps for the car, as the tool lists them.
    const auto dump = [&] {
        std::string out;
        for (const char* what : {"trips", "odometer", "history"})
            out += Cli(server->Url(database), {what, "--car", "12가3456"});
        return out;
    };
    const std::string pushed = dump();
    EXPECT_THAT(pushed, testing::ContainsRegex("\t2026-03-02 10:04:59\t[0-9.]+\t일반업무용\t납품\t")) << pushed;
    RuleSet rules;
    ASSERT_TRUE(company->Rules(rules, revision).ok());
    EXPECT_EQ(rules, test::OfficeRules());
    EXPECT_EQ(revision, 1);
    EXPECT_EQ(Cli(pc, {"push", "--to", server->Url(database)}),
              "12가3456\t0 downloads\t0 fixes\t0 trips rebuilt\t0 classified\t0 readings\t0 history\n");
    EXPECT_EQ(dump(), pushed);
}

}  // namespace
}  // namespace ml::ledger
