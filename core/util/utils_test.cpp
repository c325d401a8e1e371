/*
 * Checks the shared helpers against small in-memory fakes of the table, the HTTP client, the image
 * decoder, the device, the social login and the loyalty panel. Fixtures put their fakes into
 * process-wide slots on construction and clear those slots on destruction, so one test does not
 * see another's. Tests of routines start the routine on the world's scheduler, complete the
 * recorded HTTP operation by hand and step the world, after which the effects can be read. The
 * seat, cache and form tests call the helpers directly.
 */
#include "core/util/utils.hpp"

#include <climits>
#include <filesystem>
#include <unistd.h>
#include <set>

#include <gtest/gtest.h>

#include "core/util/sprite_cache.hpp"
#include "core/util/table_lookup.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "core/app/constants.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/rest_records.hpp"
#include "engine/io/settings_store.hpp"
#include "platform/platform.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/store_services.hpp"

namespace {

// 999 and 1000 lie on the two sides of the first group boundary. -999 catches a formatter that
// counts the sign as a digit and writes a dot after it. INT64_MIN has no positive counterpart in
// 64 bits, so code that simply negates the value first fails on the last row.
TEST(FormatMoney, GroupsDigitsByThreeWithDots) {
    struct Case {
        int64_t money;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1.000"},
        {1234567, "1.234.567"},
        {-1500, "-1.500"},
        {-999, "-999"},
        {-1, "-1"},
        {100000, "100.000"},
        {INT64_MAX, "9.223.372.036.854.775.807"},
        {INT64_MIN, "-9.223.372.036.854.775.808"},
    };
    // The value is added to the message so that a failing row can be told from the others.
    for (const auto& c : cases) EXPECT_EQ(Utils::FormatMoney(c.money), c.text) << c.money;
}

// Whole strings are compared, so letter case and length are checked too. The digest of "abc"
// contains the byte 01, which must keep its leading zero or the text would be one digit short.
TEST(Md5, KnownVectorsAsLowercaseHex) {
    EXPECT_EQ(Utils::Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utils::Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Utils::Md5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    // The UTF-8 bytes of Turkish texts, not their characters.
    EXPECT_EQ(Utils::Md5("\xC5\x9F"), "f77d0141628dbee6c01939f685637c85");
    // Six letters of two bytes each, so 12 bytes are hashed. The literal must reach the compiler
    // as UTF-8 for this digest to hold.
    EXPECT_EQ(Utils::Md5("ğüşıöç"), "a85d0af1b4e6f496544091f74389b2ad");
}

// The items are distinct, so 106 results that form a set of 106 mean that none was doubled. The
// order is random and therefore not tested.
TEST(Randomize, PermutesAndEmptiesTheSource) {
    std::vector<int> source;
    for (int i = 0; i < 106; ++i) source.push_back(i);
    auto shuffled = Utils::Randomize(source);
    EXPECT_TRUE(source.empty());
    ASSERT_EQ(shuffled.size(), 106u);
    EXPECT_EQ(std::set<int>(shuffled.begin(), shuffled.end()).size(), 106u);
    // With no items, size() - 1 would wrap around to a huge number, so the loop must not run even
    // once.
    std::vector<int> none;
    EXPECT_TRUE(Utils::Randomize(none).empty());
}

// ---------------------------------------------------------------- seats

class FakeTable final : public TableLookup::ITableView {
public:
    // The defaults describe a watcher at a classic table: side -1 and not sat.
    TableLookup::Mode mode = TableLookup::Mode::Classic;
    int playerSide = -1;
    bool sat = false;
    // records and sides run in parallel. A test that adds a record must give sides an entry at the
    // same index before GetPlayers() is called.
    std::vector<Records::PlayerResponse> records;
    std::vector<int> sides;
    // Indexed by the numeric value of Area: 0 to 3 are the piles, 4 to 7 the anchors. Reordering
    // that enum means reordering the names below as well.
    engine::SceneObject* areas[8] = {};

    TableLookup::Mode GetMode() const override { return mode; }
    int GetPlayerSide() const override { return playerSide; }
    bool PlayerHasSat() const override { return sat; }
    std::vector<TableLookup::SeatPlayer> GetPlayers() const override {
        std::vector<TableLookup::SeatPlayer> out;
        // The views point into records, so a list taken earlier goes stale once another record is
        // added.
        for (size_t i = 0; i < records.size(); ++i) out.push_back({&records[i], sides[i], {}});
        return out;
    }
    engine::SceneObject* GetArea(TableLookup::Area a) const override { return areas[static_cast<int>(a)]; }
};

// Registers a fake table whose eight areas are real scene objects with telling names, so a result
// can be checked by name or by address.
class SeatLookupTest : public ::testing::Test {
protected:
    SeatLookupTest() {
        table_ = std::make_shared<FakeTable>();
        for (int i = 0; i < 8; ++i) table_->areas[i] = &world_.CreateObject(kAreaNames[i]);
        TableLookup::SetTableView(table_);
    }
    // The body runs before the members are destroyed, so the registered view is gone before the
    // world takes its areas down.
    ~SeatLookupTest() override { TableLookup::SetTableView(nullptr); }
    // Keeps side and seated flag in step: 0 or more sits the user down, a negative side makes a
    // watcher.
    void Seat(int side) {
        table_->playerSide = side;
        table_->sat = side >= 0;
    }
    static constexpr const char* kAreaNames[8] = {"south", "east", "north", "west",
                                                  "SOUTH_PLACER", "EAST_PLACER", "NORTH_PLACER", "WEST_PLACER"};
    engine::World world_;
    std::shared_ptr<FakeTable> table_;
};

// The expected names are written out, not computed, so a mistake in the formula cannot repeat
// itself here. For own side 1 and side 0 the relative seat is (0 - 1) mod 4 = 3, which gives the
// north pile and the WEST_PLACER anchor.
TEST_F(SeatLookupTest, PilesAndAnchorsForEveryOwnSide) {
    // Seen from own side `own`, each side's pile (the one it takes from) and
    // its anchor, for sides 0 to 3.
    struct Case {
        int own;
        const char* piles[4];
        const char* anchors[4];
    };
    const Case cases[] = {
        {0, {"west", "south", "east", "north"}, {"SOUTH_PLACER", "EAST_PLACER", "NORTH_PLACER", "WEST_PLACER"}},
        {1, {"north", "west", "south", "east"}, {"WEST_PLACER", "SOUTH_PLACER", "EAST_PLACER", "NORTH_PLACER"}},
        {2, {"east", "north", "west", "south"}, {"NORTH_PLACER", "WEST_PLACER", "SOUTH_PLACER", "EAST_PLACER"}},
        {3, {"south", "east", "north", "west"}, {"EAST_PLACER", "NORTH_PLACER", "WEST_PLACER", "SOUTH_PLACER"}},
    };
    for (const auto& c : cases) {
        Seat(c.own);
        for (int side = 0; side < 4; ++side) {
            EXPECT_EQ(Utils::GetSideCardContainerBySide(side)->name(), c.piles[side]) << c.own << "/" << side;
            EXPECT_EQ(Utils::GetAnimPositionBySide(side)->name(), c.anchors[side]) << c.own << "/" << side;
        }
    }
}

// A watcher's own side counts as 0, so side i lands on anchor index 4 + i and side 0 passes as the
// user's. Once the user sits at side 2, side 0 must lose that standing.
TEST_F(SeatLookupTest, WatcherSeesSideIAtSeatI) {
    Seat(-1);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(Utils::GetAnimPositionBySide(side), table_->areas[4 + side]);
    EXPECT_TRUE(Utils::IsMySide(0));
    EXPECT_FALSE(Utils::IsMySide(1));
    Seat(2);
    EXPECT_TRUE(Utils::IsMySide(2));
    EXPECT_FALSE(Utils::IsMySide(0));
}

// With own side 0 the four sides are the relative seats 0 to 3, so a count of 1 shows that one
// seat alone triggers the callback. The last line confirms that seat 2 is the one with the east
// pile.
TEST_F(SeatLookupTest, PulledTileToTheNorthEastPileGetsItsPivot) {
    Seat(0);
    int pivots = 0;
    for (int side = 0; side < 4; ++side) Utils::GetPulledCardContainerBySide(side, [&] { ++pivots; });
    EXPECT_EQ(pivots, 1);
    EXPECT_EQ(Utils::GetPulledCardContainerBySide(2, [] {})->name(), "east");
}

// Sides come from the server: any int maps onto a seat without overflow.
TEST(RelativeSeat, AnySideMapsOntoASeat) {
    // INT_MIN % 4 is 0, so own side 3 gives -3, and adding 4 makes seat 1; subtracting 3 from
    // INT_MIN directly would overflow. For side -5 and own side 2, the remainders give -1 - 2 = -3
    // and again seat 1.
    struct Case { int side, own, seat; };
    for (const Case c : {Case{INT_MIN, 3, 1}, Case{INT_MIN + 1, 1, 0}, Case{INT_MAX, 0, 3}, Case{INT_MAX, 3, 0},
                         Case{-1, 0, 3}, Case{-5, 2, 1}, Case{7, 1, 2}})
        EXPECT_EQ(TableLookup::RelativeSeat(c.side, c.own), c.seat) << c.side << "/" << c.own;
}

TEST_F(SeatLookupTest, OtherModesAndNoTableGiveNothing) {
    Seat(1);
    table_->mode = TableLookup::Mode::None;
    EXPECT_EQ(Utils::GetSideCardContainerBySide(0), nullptr);
    EXPECT_EQ(Utils::GetAnimPositionBySide(0), nullptr);
    // A non-null answer in tutorial mode shows that the nulls above came from the mode and not
    // from an empty area.
    table_->mode = TableLookup::Mode::Tutorial;
    EXPECT_NE(Utils::GetAnimPositionBySide(0), nullptr);
    // From here on there is no view at all, so the player look-ups must give their "none" values
    // without touching a table.
    TableLookup::SetTableView(nullptr);
    EXPECT_EQ(Utils::GetAnimPositionBySide(0), nullptr);
    EXPECT_EQ(Utils::getSideOfPlayer("a"), -1);
    EXPECT_EQ(Utils::retrievePlayerNameFromId("a"), "-");
}

// Uses a list in screen-seat order for own side 1, so position k holds side (k + 1) % 4. That lets
// the look-up by position and the one by the side field be checked against each other.
TEST_F(SeatLookupTest, PlayersById) {
    Seat(1);
    for (const char* id : {"u0", "u1", "u2", "u3"}) {
        Records::PlayerResponse p;
        p.id = id;
        p.name = std::string("name-") + id;
        // The digit of the id plus 10: "u3" gets badge 13. Starting at 10 keeps a badge from being
        // mistaken for a list position or for the -1 of a failed look-up.
        p.badgeID = id[1] - '0' + 10;
        p.picURL = std::string("pic/") + id;
        table_->records.push_back(p);
    }
    table_->sides = {1, 2, 3, 0};
    EXPECT_EQ(Utils::getSideOfPlayer("u2"), 3);  // list position 2, own side 1
    EXPECT_EQ(Utils::getSideOfPlayer("u3"), 0);
    EXPECT_EQ(Utils::getSideOfPlayer("nobody"), -1);
    EXPECT_EQ(Utils::retrievePlayerNameFromId("u1"), "name-u1");
    EXPECT_EQ(Utils::retrieveBadgeidFromId("u3"), 13);
    EXPECT_EQ(Utils::retrieveBadgeidFromId("x"), -1);
    // This look-up reads the side field, while getSideOfPlayer works from the position; both must
    // agree that "u3" has side 0.
    auto bySide = Utils::GetPlayerBySide(0);
    ASSERT_TRUE(bySide);
    EXPECT_EQ(bySide->playerData->id, "u3");
    EXPECT_FALSE(Utils::GetPlayerBySide(7));

    const auto players = table_->GetPlayers();
    EXPECT_EQ(Utils::GetPlayerImgURLById(players, "u0").value_or(""), "pic/u0");
    EXPECT_FALSE(Utils::GetPlayerImgURLById(players, "x"));
    EXPECT_EQ(Utils::GetPlayerSpriteIdById(players, "x"), -1);
    // An empty seat (no record) never matches.
    std::vector<TableLookup::SeatPlayer> withEmpty = {{nullptr, 0, {}}, players[1]};
    // Addresses are compared because the result must point into the caller's own list. The empty
    // seat stands first, so the search has to step over a null record to reach the match.
    EXPECT_EQ(Utils::GetPlayerById(withEmpty, "u1"), &withEmpty[1]);
}

// ---------------------------------------------------------- picture cache

struct FakeSprite {
    // Tells the replacement picture from the earlier one in the test of storing an address twice.
    int id = 0;
};

// Store() leaves an entry with count 1, so at most one entry per row is unused. That entry is u3
// and not u0, the first one stored, which shows that older entries still on screen are passed
// over.
TEST(SpriteCache, EvictsTheOldestUnusedEntryFromFiftyOn) {
    struct Case {
        int shownBefore;    // distinct pictures cached and all on screen
        bool releaseOne;    // one of them released before the next arrives
        size_t sizeAfter;   // entries after the next picture arrived
    } cases[] = {
        {48, false, 49}, {48, true, 49},   // 49 entries: below the threshold, nothing goes
        {49, false, 50},                   // the 50th while 49 are shown: nothing to evict
        {49, true, 49},                    // one released: it goes when the 50th arrives
        {50, false, 51},                   // every entry in use: the cache grows past 50
        {50, true, 50},
    };
    for (const auto& c : cases) {
        SpriteCache<FakeSprite> cache;
        for (int i = 0; i < c.shownBefore; ++i) cache.Store("u" + std::to_string(i), std::make_shared<FakeSprite>());
        if (c.releaseOne) cache.Release("u3");
        cache.Store("new", std::make_shared<FakeSprite>());
        int destroyed = 0;
        // The callback runs for an evicted sprite, so the count can be compared with the change in
        // size.
        cache.CleanUp([&](FakeSprite&) { ++destroyed; });
        EXPECT_EQ(cache.size(), c.sizeAfter) << c.shownBefore << (c.releaseOne ? " released" : "");
        // The added 1 is the entry "new". With 49 shown and one released the total is 50 and u3
        // goes; with 48 it is 49 and u3 stays although no image shows it.
        const bool evicted = c.releaseOne && c.shownBefore + 1 >= 50;
        EXPECT_EQ(destroyed, evicted ? 1 : 0);
        EXPECT_EQ(cache.Contains("u3"), !evicted);
        EXPECT_TRUE(cache.Contains("new"));
    }
}

// The count goes from 1 to 2 with the second image, and three releases would bring it to -1 if it
// did not stop at 0.
TEST(SpriteCache, CountsNeverGoBelowZeroAndSharedPicturesStay) {
    SpriteCache<FakeSprite> cache;
    auto& e = cache.Store("a", std::make_shared<FakeSprite>());
    e.incRefCount();  // a second image shows it
    cache.Release("a");
    cache.Release("a");
    cache.Release("a");
    EXPECT_EQ(cache.Find("a")->refCount, 0);
    cache.Release("not cached");  // nothing
    // A new download of the same address replaces the entry in place.
    for (int i = 0; i < 60; ++i) cache.Store("k" + std::to_string(i), std::make_shared<FakeSprite>());
    // At this point "a" has count 0. Storing it again must start the count afresh at 1 for the new
    // image, and the entry total stays at 61.
    cache.Store("a", std::make_shared<FakeSprite>(FakeSprite{7}));
    EXPECT_EQ(cache.Find("a")->refCount, 1);
    EXPECT_EQ(cache.Find("a")->sprite->id, 7);
    EXPECT_FALSE(cache.CleanUp());  // all 61 in use
}

}  // namespace

// ------------------------------------------------------- cached download

namespace {

// Records requests and returns operations that stay open until the test completes them. urls and
// ops grow together, so one index names a request in both.
class ScriptedHttp final : public engine::HttpClient {
public:
    std::vector<std::string> urls;
    std::vector<std::shared_ptr<engine::HttpOperation>> ops;
    // Posts go through Get() and so land in the same two lists. Fields and options are not kept.
    std::shared_ptr<engine::HttpOperation> PostForm(std::string url, std::vector<engine::HttpField>,
                                                    engine::HttpOptions) override {
        return Get(std::move(url), {});
    }
    std::shared_ptr<engine::HttpOperation> Get(std::string url, engine::HttpOptions) override {
        urls.push_back(url);
        ops.push_back(std::make_shared<engine::HttpOperation>());
        return ops.back();
    }
    // Nothing to drive here: an answer arrives when the test calls Complete() on the operation.
    void Poll() override {}
    size_t InFlight() const override { return 0; }
};

// "Decodes" any body that starts with "PIC" into a 2x2 texture.
class FakeDecoder final : public engine::ImageDecoder {
public:
    // The size is tested before three bytes are read, so a shorter body is not read past its end.
    // Null means "not a picture", which DownloadImage answers with the default one.
    std::shared_ptr<engine::Texture> Decode(const uint8_t* data, size_t size) const override {
        if (size < 3 || std::string(reinterpret_cast<const char*>(data), 3) != "PIC") return nullptr;
        return engine::Texture::Create(2, 2);
    }
};

class DownloadImageTest : public ::testing::Test {
protected:
    DownloadImageTest() {
        // Reset() must come before SetHttpClient(), because it also drops the HTTP override. It
        // empties the picture cache as well, so a test starts with no entries.
        Utils::Reset();
        http_ = std::make_shared<ScriptedHttp>();
        Utils::SetHttpClient(http_);
        engine::SetImageDecoder(std::make_shared<FakeDecoder>());
        auto& o = world_.CreateObject("Picture");
        image_ = &o.AddComponent<engine::Image>();
    }
    ~DownloadImageTest() override {
        engine::SetImageDecoder(nullptr);
        Utils::Reset();
    }
    // The image is both the target, passed as a handle, and the component the routine is started
    // on.
    void Start(const std::string& url) {
        world_.Service<engine::RoutineScheduler>().Start(
            Utils::getInstance().DownloadImage(url, image_->HandleAs<engine::Image>()), image_);
    }
    // i is the position of the request in the order of sending. The step after Complete() gives
    // the scheduler its turn to resume the waiting routine, so a test can check the result
    // straight after this call.
    void Answer(size_t i, std::string body, int status = 200) {
        engine::HttpResponse r;
        r.status = status;
        r.body = std::move(body);
        http_->ops[i]->Complete(r);
        world_.Step(0.016f);
    }
    engine::World world_;
    std::shared_ptr<ScriptedHttp> http_;
    engine::Image* image_ = nullptr;
};

// No request is answered here: the address is recorded as soon as the routine sends it. The empty
// address must stay empty, without a lone scheme in front.
TEST_F(DownloadImageTest, AddressesWithoutSchemeGetHttps) {
    Start("cdn.example.com/a.png");
    Start("http://127.0.0.1/b.png");
    Start("");
    ASSERT_EQ(http_->urls.size(), 3u);
    EXPECT_EQ(http_->urls[0], "https://cdn.example.com/a.png");
    EXPECT_EQ(http_->urls[1], "http://127.0.0.1/b.png");
    EXPECT_EQ(http_->urls[2], "");
}

// Two separate ways to fail: a body that would decode but comes with status 404, and status 200
// with a body the decoder refuses. The first shows that the status decides before any decoding.
TEST_F(DownloadImageTest, FailureShowsTheDefaultPictureAndCachesNothing) {
    for (auto [body, status] : {std::pair<std::string, int>{"PIC", 404}, {"not a picture", 200}}) {
        Utils::Reset();
        // Reset() has just removed the client, so it is set again. Emptying the two lists makes
        // index 0 mean this round's request.
        Utils::SetHttpClient(http_);
        http_->ops.clear();
        http_->urls.clear();
        // Cleared so that the default picture from the first round cannot satisfy the check in the
        // second.
        image_->sprite = nullptr;
        Start("https://x/p.png");
        Answer(0, body, status);
        EXPECT_EQ(image_->sprite, Utils::getInstance().defaultProfileImage);
        EXPECT_EQ(Utils::downloadCache().size(), 0u);
    }
}

// Follows the count through its life: 1 after the download, 2 when a second showing starts, then
// three releases that end at 0 and not at -1.
TEST_F(DownloadImageTest, SecondImageOfTheSameAddressSharesTheCachedPicture) {
    Start("https://x/p.png");
    Answer(0, "PIC-data");
    ASSERT_TRUE(image_->sprite);
    EXPECT_TRUE(image_->preserveAspect);
    ASSERT_NE(Utils::downloadCache().Find("https://x/p.png"), nullptr);
    EXPECT_EQ(Utils::downloadCache().Find("https://x/p.png")->refCount, 1);
    const auto first = image_->sprite;

    Start("https://x/p.png");  // from the cache: no second request
    EXPECT_EQ(http_->urls.size(), 1u);
    // No step is needed before this check, since the cached path sets the picture before it waits
    // for the next frame.
    EXPECT_EQ(image_->sprite, first);
    EXPECT_EQ(Utils::downloadCache().Find("https://x/p.png")->refCount, 2);
    Utils::DestroyImage("https://x/p.png");
    Utils::DestroyImage("https://x/p.png");
    Utils::DestroyImage("https://x/p.png");
    EXPECT_EQ(Utils::downloadCache().Find("https://x/p.png")->refCount, 0);
}

TEST_F(DownloadImageTest, ImageGoneBeforeACachedPictureTakesNoShare) {
    Start("https://x/p.png");
    Answer(0, "PIC-data");
    auto& other = world_.CreateObject("Gone");
    const auto gone = other.AddComponent<engine::Image>().HandleAs<engine::Image>();
    world_.Destroy(other);
    // The step lets the world carry out the destruction. The check that follows makes sure that
    // the handle really reads as empty, or the rest would test the wrong case.
    world_.Step(1.f / 60.f);
    ASSERT_FALSE(gone.Get());
    // Started on the living image_, since the gone image can no longer own a routine. The count
    // must stay at 1, the share of the first image.
    world_.Service<engine::RoutineScheduler>().Start(Utils::getInstance().DownloadImage("https://x/p.png", gone),
                                                     image_);
    EXPECT_EQ(Utils::downloadCache().Find("https://x/p.png")->refCount, 1);
}

}  // namespace

// ------------------------------------------------------- connection data form

namespace {

// The platform is a public field, so a test can switch it between two forms without registering
// another device.
class TestDevice final : public platform::DeviceFacts {
public:
    platform::RuntimePlatform platformKind = platform::RuntimePlatform::Android;
    platform::RuntimePlatform Platform() const override { return platformKind; }
    std::string DeviceUniqueIdentifier() override { return "dev-7"; }
    platform::SystemLanguage Language() const override { return platform::SystemLanguage::Other; }
    std::string AppVersion() const override { return "1.0"; }
    bool OpenStorePage(std::string_view) override { return true; }
};

// Reports a finished login with a fixed token. The form depends on CurrentAccessToken() alone; the
// other members complete the interface.
class LoggedInFacebook final : public platform::FacebookSdk {
public:
    bool IsAvailable() const override { return true; }
    bool IsInitialized() const override { return true; }
    void Init(std::function<void()> done, std::function<void(bool)>) override { done(); }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return true; }
    std::optional<std::string> CurrentAccessToken() const override { return "fb-token"; }
    void LogInWithReadPermissions(const std::vector<std::string>&,
                                  std::function<void(const platform::FacebookLoginResult&)> cb) override {
        cb({});
    }
    void LogOut() override {}
};

// 36 characters long, which the length check in the signature test counts on.
constexpr const char* kSalt = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";

// Gives the form a known device, a known configuration and an empty settings store, so the values
// in it are predictable.
class ConnectionFormTest : public ::testing::Test {
protected:
    ConnectionFormTest() {
        // The process id keeps test processes that run side by side apart. The directory is
        // removed before it is created, so that leftovers under the same id cannot supply stored
        // settings.
        dir_ = std::filesystem::temp_directory_path() / ("okey_form_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        world_.EmplaceService<engine::Settings>(world_, dir_ / "settings.json");
        device_ = std::make_shared<TestDevice>();
        platform::Platform::SetDevice(device_);
        DataHolders::ClientConfig config;
        config.baseDomain = "https://api.example.com";
        config.secretKey = kSalt;
        DataHolders::Constants::Configure(config);
        // Clears the class-wide Apple token, id and name, which would otherwise carry over from an
        // earlier test into the fields t, u and n.
        Utils::Reset();
    }
    ~ConnectionFormTest() override {
        platform::Platform::Reset();
        Utils::Reset();
        std::filesystem::remove_all(dir_);
    }
    static std::vector<std::string> Names(const std::vector<engine::HttpField>& f) {
        std::vector<std::string> n;
        for (const auto& x : f) n.push_back(x.name);
        return n;
    }
    // The marker for a missing field differs from "", so a test that expects an empty value also
    // proves that the field was sent.
    static std::string Value(const std::vector<engine::HttpField>& f, const std::string& name) {
        for (const auto& x : f)
            if (x.name == name) return x.value;
        return "<absent>";
    }
    std::filesystem::path dir_;
    engine::World world_;
    std::shared_ptr<TestDevice> device_;
};

TEST_F(ConnectionFormTest, GuestOnAndroid) {
    const auto form = Utils::ConnectionDataForm(Utils::LOGIN_GUEST);
    // Compares the names as a list, so a changed order fails as well as a missing field.
    EXPECT_EQ(Names(form), (std::vector<std::string>{"f", "p", "v", "s", "t", "d", "lang", "u", "n"}));
    EXPECT_EQ(Value(form, "f"), "0");
    EXPECT_EQ(Value(form, "p"), "android");
    // Goes with ApplicationVersion: raising that constant means changing this text.
    EXPECT_EQ(Value(form, "v"), "13");
    EXPECT_EQ(Value(form, "t"), "dev-7");
    EXPECT_EQ(Value(form, "d"), "dev-7");
    // Built here from the plain parts, so it checks what is joined and in which order; the digest
    // itself is covered by the Md5 test.
    EXPECT_EQ(Value(form, "s"), Utils::Md5(std::string("dev-7") + "android" + kSalt));
    EXPECT_EQ(Value(form, "lang"), "1");  // nothing stored
    EXPECT_EQ(Value(form, "u"), "");
    EXPECT_EQ(Value(form, "n"), "");
}

TEST_F(ConnectionFormTest, SignatureJoinsTokenPlatformAndSalt) {
    device_->platformKind = platform::RuntimePlatform::IPhonePlayer;
    Utils::_appleToken = "abc";
    const auto form = Utils::ConnectionDataForm(Utils::LOGIN_APPLE);
    const std::string joined = std::string("abc") + "ios" + kSalt;
    // 3 characters of token, 3 of platform and 36 of salt. A separator slipped into the joined
    // text would make it longer.
    ASSERT_EQ(joined.size(), 42u);
    EXPECT_EQ(Value(form, "s"), Utils::Md5(joined));
    EXPECT_EQ(Value(form, "t"), "abc");
    EXPECT_EQ(Value(form, "d"), "dev-7");
    EXPECT_EQ(Value(form, "p"), "ios");
    // Any platform but the two phones reports itself as Android.
    device_->platformKind = platform::RuntimePlatform::Desktop;
    EXPECT_EQ(Value(Utils::ConnectionDataForm(Utils::LOGIN_GUEST), "p"), "android");
}

// The token follows the login type, but the id and name are sent whatever the type is. A guest
// login after an Apple login therefore still carries both, next to the device id as its token.
TEST_F(ConnectionFormTest, GuestAfterAppleKeepsTheAppleNames) {
    Utils::_appleToken = "apple-identity";
    Utils::_userId = "apple-user";
    Utils::_userName = "Ayşe Yılmaz";
    const auto apple = Utils::ConnectionDataForm(Utils::LOGIN_APPLE);
    EXPECT_EQ(Value(apple, "f"), "2");
    EXPECT_EQ(Value(apple, "t"), "apple-identity");
    const auto guest = Utils::ConnectionDataForm(Utils::LOGIN_GUEST);
    EXPECT_EQ(Value(guest, "t"), "dev-7");
    EXPECT_EQ(Value(guest, "u"), "apple-user");
    EXPECT_EQ(Value(guest, "n"), "Ayşe Yılmaz");
    // The form body encodes them properly.
    EXPECT_NE(engine::FormEncode(guest).find("n=Ay%C5%9Fe+Y%C4%B1lmaz"), std::string::npos);
}

TEST_F(ConnectionFormTest, FacebookTokenAndStoredLanguage) {
    platform::Platform::SetFacebook(std::make_shared<LoggedInFacebook>());
    // A code other than 0 must come through unchanged; the guest test covers the case with nothing
    // stored, which turns into 1.
    PlayerPreferences::Get().SaveLang(2);
    const auto form = Utils::ConnectionDataForm(Utils::LOGIN_FACEBOOK);
    EXPECT_EQ(Value(form, "f"), "1");
    EXPECT_EQ(Value(form, "t"), "fb-token");
    EXPECT_EQ(Value(form, "lang"), "2");
    // Without a social login the token is empty: nothing is made up.
    platform::Platform::SetFacebook(nullptr);
    // Expecting "" and not the marker for a missing field shows that t is still sent when there is
    // no token.
    EXPECT_EQ(Value(Utils::ConnectionDataForm(Utils::LOGIN_FACEBOOK), "t"), "");
}

}  // namespace

// ------------------------------------------------------------ daily bonus

namespace {

// Replaces the two calls the bonus routines make and keeps their arguments, so a test can tell a
// missing call from a wrong one. The answer is copied because the routine's own record ends with
// the routine.
class RecordingLoyalty final : public Loyalty::LoyaltyController {
public:
    std::vector<int64_t> claimed;
    std::vector<Records::DailyBonusResponse> enabled;
    void Enable(const Records::DailyBonusResponse& r) override { enabled.push_back(r); }
    void UpdateMoneyInGame(int64_t money) override { claimed.push_back(money); }
};

class DailyBonusTest : public ::testing::Test {
protected:
    DailyBonusTest() {
        Utils::Reset();
        http_ = std::make_shared<ScriptedHttp>();
        Utils::SetHttpClient(http_);
        loyalty_ = std::make_shared<RecordingLoyalty>();
        Loyalty::LoyaltyController::SetInstance(loyalty_);
        owner_ = &world_.CreateObject("Owner").AddComponent<engine::Image>();
        // An accepted record with a token is what SessionToken() needs to return "tok" instead of
        // an empty string.
        Records::Gateway gateway;
        gateway.success = true;
        gateway.token = "tok";
        Network::SocketController::getInstance().SetConnectedGame(gateway);
    }
    ~DailyBonusTest() override {
        // The loyalty instance and the connection record are cleared one by one because
        // Utils::Reset() touches neither of them.
        Loyalty::LoyaltyController::SetInstance(nullptr);
        Network::SocketController::getInstance().SetConnectedGame(std::nullopt);
        Utils::Reset();
    }
    // Answers the latest request, so several calls in one test each complete their own. A failed
    // ASSERT in this helper leaves the helper only; the calling test goes on.
    void Run(engine::Routine r, engine::HttpResponse answer) {
        world_.Service<engine::RoutineScheduler>().Start(std::move(r), owner_);
        ASSERT_FALSE(http_->ops.empty());
        http_->ops.back()->Complete(std::move(answer));
        world_.Step(0.016f);
    }
    static engine::HttpResponse Body(std::string body) {
        engine::HttpResponse r;
        r.status = 200;
        r.body = std::move(body);
        return r;
    }
    engine::World world_;
    std::shared_ptr<ScriptedHttp> http_;
    std::shared_ptr<RecordingLoyalty> loyalty_;
    engine::Component* owner_ = nullptr;
};

// The amount is above 2^32: cut to 32 bits, 5000000000 would arrive as 705032704. The address
// check shows that the claim was posted and not the status request.
TEST_F(DailyBonusTest, ClaimKeepsChipsAs64Bit) {
    Run(Utils::getInstance().ClaimDailyBonusMoney(), Body(R"({"success":true,"_money":5000000000})"));
    ASSERT_EQ(loyalty_->claimed.size(), 1u);
    EXPECT_EQ(loyalty_->claimed[0], 5'000'000'000LL);
    EXPECT_NE(http_->urls.back().find("/api/dailyAward/claim"), std::string::npos);
}

// A transport error and an unreadable body take different early returns in the routine, and
// neither may reach the loyalty controller. The unreadable one comes with status 200, so only the
// parsing can stop it.
TEST_F(DailyBonusTest, FailuresPostNothing) {
    engine::HttpResponse failed;
    failed.error = engine::HttpError::Transport;
    Run(Utils::getInstance().ClaimDailyBonusMoney(), failed);
    Run(Utils::getInstance().ClaimDailyBonusMoney(), Body("not json"));
    Run(Utils::getInstance().GetDailyBonusStatus(), failed);
    EXPECT_TRUE(loyalty_->claimed.empty());
    EXPECT_TRUE(loyalty_->enabled.empty());
}

// The answers change one thing at a time: not due with a valid index, then due with index 3 for
// three awards, then due with index 2, the last valid one. The first two leave the list empty, so
// the single entry at the end comes from the third.
TEST_F(DailyBonusTest, StatusOpensThePanelOnlyWhenDueAndSound) {
    Run(Utils::getInstance().GetDailyBonusStatus(), Body(R"({"awards":[100,200,300],"status":false,"index":1})"));
    EXPECT_TRUE(loyalty_->enabled.empty());
    Run(Utils::getInstance().GetDailyBonusStatus(), Body(R"({"awards":[100,200,300],"status":true,"index":3})"));
    EXPECT_TRUE(loyalty_->enabled.empty());  // a day outside the list shows no panel
    Run(Utils::getInstance().GetDailyBonusStatus(), Body(R"({"awards":[100,200,300],"status":true,"index":2})"));
    ASSERT_EQ(loyalty_->enabled.size(), 1u);
    EXPECT_EQ(loyalty_->enabled[0].awards[2], 300);
}

}  // namespace
