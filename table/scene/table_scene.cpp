#include "table/scene/table_scene.hpp"

#include <string>

#include "core/app/localization_manager.hpp"
#include "core/app/sound_clips.hpp"
#include "core/session/game_state.hpp"
#include "engine/anim/animator.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/physics/trigger.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/boards/hand_out_table.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/drag/row_trigger.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/game_manager.hpp"
#include "table/seats/count_down_timer.hpp"
#include "table/seats/player.hpp"
#include "table/seats/load_image_when_active.hpp"
#include "table/table_controller_base.hpp"
#include "table/themes/table_theme.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {

using engine::Color;
using engine::Vec2;
namespace ui = engine::ui;

constexpr Color kGold = Color::FromRgba8(255, 214, 92);
constexpr Color kSoft = Color::FromRgba8(235, 245, 235);

// Seat order: south (the user), east, north, west.
constexpr const char* kSeatNames[] = {"South", "East", "North", "West"};
constexpr Vec2 kSeatPanels[] = {{-770, -205}, {810, 95}, {0, 455}, {-810, 95}};
// The user's board lies between the west pile and the deck.
constexpr Vec2 kSerialBoards[] = {{-280, -75}, {385, 95}, {0, 265}, {-385, 95}};
constexpr Vec2 kBoardSizes[] = {{420, 116}, {230, 160}, {760, 100}, {230, 160}};

// A discard pile: frame (child 0), its light (child 1), its tiles (child 2).
engine::SceneObject& Pile(engine::SceneObject& parent, const char* name, Vec2 at, bool lit = false) {
    auto& frame = ui::CreatePanel(parent, name, "text_bg", {132, 166}, at);
    engine::SceneObject& o = frame.sceneObject();
    ui::CreateImage(o, "Frame", "place_holder_slot", {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT}).raycastTarget =
        false;
    auto& light = ui::CreateImage(o, "Light", "board_frame_highlight", {150, 184});
    light.raycastTarget = false;
    light.sceneObject().SetActive(lit);
    ui::CreateRect(o, "Tiles", {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT});
    return o;
}

// Keeps an object at its distance from the left (or right) edge of the
// screen, whatever the screen's width: the controls at the table's sides
// follow the edges of a wide window (and are then pulled in, see
// SetPaddingForWideScreen).
void AnchorToSide(engine::SceneObject& o, bool left) {
    auto* rt = engine::RectTransform::Of(o);
    if (!rt) return;
    const Vec2 at = rt->anchoredPosition();
    const float edge = left ? 0.f : 1.f;
    rt->SetAnchors({edge, 0.5f}, {edge, 0.5f});
    rt->SetAnchoredPosition({at.x + (left ? 960.f : -960.f), at.y});
}

engine::Label& Text(engine::SceneObject& parent, const char* name, std::string text, float size, Vec2 box, Vec2 at,
                    Color colour = kSoft, engine::TextAnchor anchor = engine::TextAnchor::MiddleCenter) {
    auto& l = ui::CreateLabel(parent, name, std::move(text), size, box, at, colour, anchor);
    l.raycastTarget = false;
    return l;
}

void SeatPanel(engine::SceneObject& parent, int seat, TableControllerBase& controller) {
    auto& panel = ui::CreatePanel(parent, std::string(kSeatNames[seat]) + "Player", "panel_dark", {300, 96},
                                  kSeatPanels[seat]);
    engine::SceneObject& o = panel.sceneObject();
    if (seat == 1 || seat == 3) AnchorToSide(o, seat == 3);
    auto& player = o.AddComponent<Player>();
    player.side = seat;
    // The player's block: picture, badges, name and chips (hidden on an empty seat).
    engine::SceneObject& profile = ui::CreateRect(o, "Profile", {300, 96});
    player.profileBlock = profile.GetHandle();
    engine::SceneObject& frame = ui::CreateRect(profile, "AvatarFrame", {76, 76}, {-100, 0});
    const auto& avatars = engine::LoadSpriteSheet("avatars");
    auto& avatar = ui::CreateImage(frame, "Avatar", "", {76, 76});
    if (!avatars.empty()) avatar.SetSprite(avatars[static_cast<size_t>(seat) % avatars.size()]);
    player.profileImage = avatar.HandleAs<engine::Image>();
    // The seated player's picture (at the tutorial table a built-in avatar).
    auto& loader = avatar.sceneObject().AddComponent<LoadImageWhenActive>();
    loader.playerImage = player.profileImage;
    player.imageLoader = loader.HandleAs<LoadImageWhenActive>();
    // A press on the picture asks for the seated player's profile.
    avatar.sceneObject().AddComponent<engine::Button>().onClick.Add([seat] {
        if (auto* g = GameManager::instance()) g->RequestProfile(seat);
    });
    // The turn timer: a ring round the picture, or a bar under the user's seat.
    CountDownTimerForTurn& timer = o.AddComponent<CountDownTimerForTurn>();
    if (seat == 0) {
        engine::SceneObject& line = ui::CreateRect(o, "countDownLine", {300, 10}, {0, 54});
        auto& bar = ui::CreateImage(line, "TimerBar", "", {300, 10}, {0, 0}, CountDownTimerForTurn::green);
        bar.raycastTarget = false;
        line.SetActive(false);
        player.countDownLine = line.GetHandle();
        timer.type = CountDownTimerForTurn::TimerType::PLAYER;
        timer.timerImage = bar.HandleAs<engine::Image>();
    } else {
        auto& ring = ui::CreateImage(frame, "TimerRing", "board_frame_highlight", {92, 92}, {0, 0},
                                     CountDownTimerForTurn::greenTransparent);
        ring.raycastTarget = false;
        ring.type = engine::ImageType::Filled;
        ring.fillAmount = CountDownTimerForTurn::kRingFull;
        timer.type = CountDownTimerForTurn::TimerType::OPPONENT;
        timer.timerImage = ring.HandleAs<engine::Image>();
    }
    player.timer = timer.HandleAs<CountDownTimerForTurn>();
    auto& vip = ui::CreateImage(frame, "VipBadge", "", {40, 40}, {30, 30});
    vip.raycastTarget = false;
    vip.sceneObject().SetActive(false);
    player.vipBadgeImage = vip.sceneObject().GetHandle();
    auto& owner = ui::CreateImage(frame, "OwnerBadge", "", {28, 28}, {-30, 30}, kGold);
    owner.raycastTarget = false;
    owner.sceneObject().SetActive(false);
    player.privateBadge = owner.HandleAs<engine::Image>();
    auto& name = Text(profile, "Name", "", 30, {190, 40}, {40, 18}, kSoft, engine::TextAnchor::MiddleLeft);
    name.bold = true;
    name.Fit(engine::TextOverflow::Shrink, 20);
    player.name = name.HandleAs<engine::Label>();
    player.moneyText = Text(profile, "Money", "", 26, {190, 34}, {40, -20}, kGold, engine::TextAnchor::MiddleLeft)
                           .Fit(engine::TextOverflow::Shrink, 14)
                           .HandleAs<engine::Label>();
    engine::SceneObject& penalty = ui::CreatePanel(o, "Penalty", "text_bg", {150, 34}, {0, 80}).sceneObject();
    player.penaltyText = Text(penalty, "penaltyText", "", 22, {150, 34}, {0, 0}, Color::FromRgba8(255, 150, 120))
                             .Fit(engine::TextOverflow::Shrink, 12)
                             .HandleAs<engine::Label>();
    penalty.SetActive(false);
    // The opening's total beside the panel, on the side towards the table
    // (the east panel stands at the screen's right edge).
    player.perTotalText = Text(o, "perTotalText", "", 26, {80, 34}, {seat == 1 ? -190.f : 190.f, 0}, kGold)
                              .Fit(engine::TextOverflow::Shrink, 12)
                              .HandleAs<engine::Label>();
    // The buttons of an empty seat.
    auto& sit = ui::CreateButton(o, "SitButton_" + std::string(kSeatNames[seat]), "+", {90, 70}, "button_orange");
    sit.onClick.Add([seat] {
        if (auto* g = GameManager::instance()) g->SitButton(seat);
    });
    // The shine (the button's child 0) waits left of the button, clipped by
    // it, for the attention loop to sweep it across.
    sit.sceneObject().AddComponent<engine::Mask>();
    auto& shine = ui::CreateImage(sit.sceneObject(), "Shine", "white", {20, 52}, {-80, 0}, Color(1, 1, 1, 0.4f));
    shine.raycastTarget = false;
    shine.sceneObject().SetAsFirstSibling();
    sit.sceneObject().SetActive(false);
    player.sitButton = sit.sceneObject().GetHandle();
    auto& invite = ui::CreateButton(o, "InviteButton_" + std::string(kSeatNames[seat]), "+", {90, 70}, "button_blue");
    invite.onClick.Add([seat] {
        if (auto* g = GameManager::instance()) g->InviteButton(seat);
    });
    invite.sceneObject().SetActive(false);
    player.inviteButton = invite.sceneObject().GetHandle();
    controller.players.push_back(player.HandleAs<Player>());
}

// A board place: the frame (kind marker, drop reaction, highlight), the
// serial area with four rows of thirteen slots, and the pairs area with
// three grids of twelve cells. South and north lay two rows side by side
// and the grids next to each other; east and west stack them, smaller.
void Boards(engine::SceneObject& parent, int seat, TableControllerBase& controller) {
    const std::string suffix = kSeatNames[seat];
    // North: four rows two by two; south: three rows one above the other;
    // east and west: four rows one above the other, smaller. The grids of
    // the pairs boards lie side by side at south and north, stacked at
    // east and west.
    const bool wide = seat % 2 == 0;
    auto& frameImage =
        ui::CreatePanel(parent, "HandOutArea_" + suffix, "text_bg", kBoardSizes[seat], kSerialBoards[seat]);
    frameImage.color = Color(1, 1, 1, 0.35f);
    frameImage.raycastTarget = false;
    engine::SceneObject& frame = frameImage.sceneObject();
    auto& marker = frame.AddComponent<HandOutAreaType>();
    marker.boardIndex = seat;
    auto& light = ui::CreateImage(frame, "Light", "board_frame_highlight", kBoardSizes[seat] + Vec2{24, 24});
    light.raycastTarget = false;
    light.sceneObject().SetActive(false);
    frame.AddComponent<engine::BoxCollider2D>().FitToRect();

    // Serial area.
    engine::SceneObject& serial = ui::CreateRect(frame, "SerialHandOutArea_" + suffix, {1000, 200});
    const float serialScale = seat == 0 ? 0.7f : wide ? 0.75f : 0.44f;
    const int rows = seat == 0 ? 3 : 4;
    serial.SetLocalScale({serialScale, serialScale, 1});
    const float rowWidth = HandOutRow::kSlot * HandOutRow::MAX_SIZE;
    for (int r = 0; r < rows; ++r) {
        const Vec2 at = seat == 2 ? Vec2{(r % 2 == 0 ? -1.f : 1.f) * (rowWidth / 2 + 4), r < 2 ? 27.f : -27.f}
                        : seat == 0 ? Vec2{0, 52.f - 52.f * static_cast<float>(r)}
                                    : Vec2{0, 75.f - 50.f * static_cast<float>(r)};
        engine::SceneObject& rowObject = ui::CreateRect(serial, "Row (" + std::to_string(r) + ")", {rowWidth, 50}, at);
        // The border lies on the frame, behind the rows: a row's children
        // are its slots and melds only.
        auto& border = ui::CreateImage(rowObject, "Border", "board_frame_highlight", {rowWidth + 8, 56});
        border.raycastTarget = false;
        border.sceneObject().SetActive(false);
        auto& volume = rowObject.AddComponent<engine::BoxCollider2D>();
        volume.FitToRect();
        volume.SetEnabled(false);
        auto& row = rowObject.AddComponent<HandOutRow>();
        auto& trigger = rowObject.AddComponent<RowTrigger>();
        trigger.handOutRow = row.HandleAs<HandOutRow>();
        trigger.border = border.sceneObject().GetHandle();
        border.sceneObject().SetParent(&frame, true);
        border.sceneObject().SetLocalScale({serialScale, serialScale, 1});
        border.sceneObject().SetAsFirstSibling();
    }
    auto& area = serial.AddComponent<HandOutArea>();
    area.side = seat;
    area.CollectRows();
    serial.SetActive(false);
    controller.handOutAreas.push_back(area.HandleAs<HandOutArea>());

    // Pairs area.
    engine::SceneObject& pairs = ui::CreateRect(frame, "DoublesHandOutArea_" + suffix, kBoardSizes[seat]);
    engine::SceneObject& grids = ui::CreateRect(pairs, "Grids", {700, 100});
    const float pairsScale = seat == 0 ? 0.58f : wide ? 1.f : 0.48f;
    grids.SetLocalScale({pairsScale, pairsScale, 1});
    constexpr float kCellW = HandOutRow::kSlot, kCellH = 50;
    for (int g = 0; g < DoublesHandOutArea::kGrids; ++g) {
        const Vec2 gridAt = wide ? Vec2{-240.f + 240.f * static_cast<float>(g), 0} : Vec2{0, 60.f - 60.f * static_cast<float>(g)};
        const Vec2 gridSize = wide ? Vec2{6 * kCellW, 2 * kCellH} : Vec2{12 * kCellW, kCellH};
        engine::SceneObject& grid = ui::CreateRect(grids, "Grid (" + std::to_string(g) + ")", gridSize, gridAt);
        for (int c = 0; c < DoublesHandOutArea::kCellsPerGrid; ++c) {
            const int col = wide ? c % 6 : c, line = wide ? c / 6 : 0;
            ui::CreateRect(grid, "Cell (" + std::to_string(c) + ")", {kCellW, kCellH},
                           {-gridSize.x / 2 + kCellW * (static_cast<float>(col) + 0.5f),
                            gridSize.y / 2 - kCellH * (static_cast<float>(line) + 0.5f)});
        }
    }
    auto& doubles = pairs.AddComponent<DoublesHandOutArea>();
    doubles.Side = seat;
    // Over a pairs board the whole board is one row: lit, border dark.
    auto& pairsVolume = pairs.AddComponent<engine::BoxCollider2D>();
    pairsVolume.FitToRect();
    pairsVolume.SetEnabled(false);
    auto& pairsRow = pairs.AddComponent<RowTrigger>();
    pairsRow.doublesArea = doubles.HandleAs<engine::Component>();
    pairs.SetActive(false);
    controller.doubleHandOutAreas.push_back(doubles.HandleAs<DoublesHandOutArea>());
    controller.areaTypes.push_back(marker.HandleAs<HandOutAreaType>());

    auto& table = frame.AddComponent<HandOutTable>();
    table.boardFrameImage = light.sceneObject().GetHandle();
    table.doublesArea = doubles.HandleAs<DoublesHandOutArea>();
}

// A button of the table's corner with a localised caption.
engine::Button& TopButton(engine::SceneObject& parent, const char* name, const char* text, const char* key,
                          const char* sprite, Vec2 at) {
    auto& button = ui::CreateButton(parent, name, text, {210, 62}, sprite, at);
    if (auto* label = button.sceneObject().Find("Text"))
        if (auto* l = label->GetComponent<engine::Label>()) {
            l->fontSize = 20;
            l->bold = true;
            label->AddComponent<LocalizedText>(key);
        }
    return button;
}

// The middle table leans towards the user on the user's turn: it grows a
// little while the boolean "handOutTableExpanded" is on and shrinks back
// when it goes off (the first state plays nothing, so the table does not
// move when the scene starts).
constexpr float kExpandedScale = 1.04f;
constexpr float kExpandSeconds = 0.25f;

void RegisterMiddleTableAnimation() {
    engine::AnimatorController c;
    c.name = kMiddleTableAnimation;
    c.defaultState = "Idle";
    c.bools = {{"handOutTableExpanded", false}};
    engine::AnimState idle{"Idle", 1, false, 1, {}, {}};
    engine::AnimState expanded{"Expanded", kExpandSeconds, false, 1, {}, {}};
    expanded.tracks.push_back({"", engine::AnimProperty::LocalScale, {{0, 1}, {kExpandSeconds, kExpandedScale}}});
    engine::AnimState collapsed{"Collapsed", kExpandSeconds, false, 1, {}, {}};
    collapsed.tracks.push_back({"", engine::AnimProperty::LocalScale, {{0, kExpandedScale}, {kExpandSeconds, 1}}});
    c.states = {idle, expanded, collapsed};
    using Mode = engine::AnimCondition::Mode;
    c.transitions = {{"Idle", "Expanded", {{Mode::IfTrue, "handOutTableExpanded"}}, false, 1},
                     {"Collapsed", "Expanded", {{Mode::IfTrue, "handOutTableExpanded"}}, false, 1},
                     {"Expanded", "Collapsed", {{Mode::IfFalse, "handOutTableExpanded"}}, false, 1}};
    engine::animator_controllers::Register(std::move(c));
}

// A seat's draw from the deck: the deck tile slides a good way towards the
// point the seat's tiles fly from and fades, then is back on the deck as
// it was (the controller writes defaults).
void RegisterDeckTilePickup(Vec2 deck, const Vec2 (&placers)[4]) {
    engine::AnimatorController c;
    c.name = kDeckTilePickupAnimation;
    c.defaultState = "Idle";
    c.writeDefaults = true;
    constexpr float kSeconds = 0.45f;
    engine::AnimState idle{"Idle", 1, false, 1, {}, {}};
    c.states.push_back(idle);
    constexpr const char* kSides[] = {"SOUTH", "EAST", "NORTH", "WEST"};
    for (int seat = 0; seat < 4; ++seat) {
        const Vec2 to = (placers[seat] - deck) * 0.7f;
        engine::AnimState pickup{std::string(kSides[seat]) + "_PICKUP", kSeconds, false, 1, {}, {}};
        pickup.tracks.push_back({"", engine::AnimProperty::LocalPositionX, {{0, 0}, {kSeconds, to.x}}});
        pickup.tracks.push_back({"", engine::AnimProperty::LocalPositionY, {{0, 0}, {kSeconds, to.y}}});
        pickup.tracks.push_back({"", engine::AnimProperty::Alpha, {{0, 1}, {kSeconds * 0.4f, 1}, {kSeconds, 0}}});
        pickup.tracks.push_back({"", engine::AnimProperty::LocalScale, {{0, 1}, {kSeconds, 0.8f}}});
        c.transitions.push_back(
            {"", pickup.name, {{engine::AnimCondition::Mode::Trigger, "Play_" + pickup.name}}, false, 1});
        c.transitions.push_back({pickup.name, "Idle", {}, true, 1});
        c.states.push_back(std::move(pickup));
    }
    engine::animator_controllers::Register(std::move(c));
}

// The seat pictures around the middle table, in seat order: a chair with
// the seat's default picture below the user's board, between the two piles
// of the east and the west side, and beside the north board. They make
// room for the grown table on the user's turn.
void SeatImages(engine::SceneObject& mid, TableControllerBase& controller) {
    constexpr Vec2 kAt[] = {{-175, -145}, {560, 0}, {445, 265}, {-560, 0}};
    const auto& avatars = engine::LoadSpriteSheet("avatars");
    for (int seat = 0; seat < 4; ++seat) {
        engine::SceneObject& group =
            ui::CreateRect(mid, std::string(kSeatNames[seat]) + "PlayerImages", {56, 56}, kAt[seat]);
        auto& picture = ui::CreateImage(group, "SeatPicture", "", {46, 46}, {0, 0}, Color(1, 1, 1, 0.8f));
        picture.raycastTarget = false;
        if (!avatars.empty()) picture.SetSprite(avatars[static_cast<size_t>(seat) % avatars.size()]);
        ui::CreateImage(group, "SeatFrame", "avatar_frame", {56, 56}).raycastTarget = false;
        controller.seatImages[static_cast<size_t>(seat)] = group.GetHandle();
    }
}

}  // namespace

std::string SlotName(int index) { return "Slot (" + std::to_string(index) + ")"; }

void BuildTableLayout(engine::World& world, TableControllerBase& controller) {
    auto& canvas = ui::CreateCanvas(world, "TableCanvas", 0);
    engine::SceneObject& root = canvas.sceneObject();
    controller.SetObject(TableObject::canvas, &root);
    auto& felt = ui::CreateImage(root, "Backdrop", "felt_table", {1920, 1080});
    felt.rectTransform().SetAnchors({0, 0}, {1, 1});
    felt.rectTransform().SetSizeDelta({0, 0});
    felt.raycastTarget = false;

    // The facade and the scene's tile, rack and search components.
    engine::SceneObject& facadeObject = world.CreateObject("GameController");
    auto& facade = facadeObject.AddComponent<GameController>();
    auto& tileUtils = facadeObject.AddComponent<TileUtils>();
    facade.TileUtils = tileUtils.HandleAs<TileUtils>();

    // Middle table: deck, indicator, boards, piles.
    // (An empty rectangle: a translucent panel this size costs a software
    // renderer more than the rest of the table.)
    engine::SceneObject& mid = ui::CreateRect(root, "middleTable", {1280, 560}, {0, 95});
    for (int seat = 0; seat < 4; ++seat) Boards(mid, seat, controller);
    SeatImages(mid, controller);
    static const bool registered = [] {
        RegisterMiddleTableAnimation();
        return true;
    }();
    (void)registered;
    auto& midAnimator = mid.AddComponent<engine::Animator>();
    midAnimator.SetController(kMiddleTableAnimation);
    controller.handOutTableAnimator = midAnimator.HandleAs<engine::Animator>();

    auto& deckLight = ui::CreateImage(mid, "deckLight", "board_frame_highlight", {170, 200}, {0, 0});
    deckLight.raycastTarget = false;
    deckLight.sceneObject().SetActive(false);
    controller.deckLight = deckLight.sceneObject().GetHandle();
    engine::SceneObject& deck = ui::CreateRect(mid, "tileDeckArea", {120, 150}, {0, 0});
    ui::CreateImage(deck, "DeckImage", "deck", {120, 150}).raycastTarget = false;
    ui::CreateRect(deck, "DummyTiles", {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT}, {0, 6});
    controller.tileDeckArea = deck.GetHandle();
    auto& cover = ui::CreateImage(mid, "numberOfTilesLeftOnDeckDisplayer", "", {120, 150}, {0, 0}, Color::Clear());
    auto& coverGroup = cover.sceneObject().AddComponent<engine::CanvasGroup>();
    coverGroup.blocksRaycasts = true;  // closed until the user's turn
    auto& coverButton = cover.sceneObject().AddComponent<engine::Button>();
    controller.numberOfTilesLeftOnDeckDisplayer = cover.sceneObject().GetHandle();
    auto& counterPlate = ui::CreatePanel(mid, "DeckCounter", "panel_dark", {86, 44}, {0, -96});
    counterPlate.raycastTarget = false;
    auto& counter = Text(counterPlate.sceneObject(), "numberOfTilesLeftOnDeckCount", "14", 30, {86, 44}, {0, 0}, kGold);
    counter.bold = true;
    counter.Fit(engine::TextOverflow::Shrink, 12);
    controller.SetLabel(TableLabel::numberOfTilesLeftOnDeckCount, &counter);

    auto& gosterge = ui::CreateImage(mid, "gostergePlaceHolder", "gosterge_frame", {96, 126}, {140, 0});
    gosterge.raycastTarget = false;
    controller.SetObject(TableObject::gostergePlaceHolder, &gosterge.sceneObject());

    // The user's pile stands in a holder of its own (the wide-window padding
    // moves the holder).
    engine::SceneObject& southHolder = ui::CreateRect(root, "southPlayerTilePlaceAreaParent", {132, 166}, {560, -95});
    AnchorToSide(southHolder, false);
    engine::SceneObject& south = Pile(southHolder, "southPlayerTilePlaceArea", {0, 0});
    south.SetTag(kThrowAreaTag);
    south.AddComponent<SlotDropZone>();
    controller.throwAreaLight = south.GetChild(1)->GetHandle();
    controller.SetObject(TableObject::southPlayerTilePlaceArea, &south);
    engine::SceneObject& west = Pile(root, "westPlayerTilePlaceArea", {-560, -95});
    AnchorToSide(west, true);
    // The pile the user takes from has a sound of its own for a tile landing.
    west.AddComponent<engine::AudioSource>().clip = std::string(Sound::kTileThrow[0]);
    controller.SetObject(TableObject::westPlayerTilePlaceArea, &west);
    engine::SceneObject& east = Pile(root, "eastPlayerTilePlaceArea", {560, 285});
    AnchorToSide(east, false);
    controller.SetObject(TableObject::eastPlayerTilePlaceArea, &east);
    engine::SceneObject& north = Pile(root, "northPlayerTilePlaceArea", {-560, 285});
    AnchorToSide(north, true);
    controller.SetObject(TableObject::northPlayerTilePlaceArea, &north);

    // Seats and the points a seat's tiles fly from.
    engine::SceneObject& seats = ui::CreateStretched(root, "playersParent");
    for (int seat = 0; seat < 4; ++seat) SeatPanel(seats, seat, controller);
    constexpr TableObject kPlacers[] = {TableObject::SOUTH_PLACER_AREA, TableObject::EAST_PLACER_AREA,
                                        TableObject::NORTH_PLACER_AREA, TableObject::WEST_PLACER_AREA};
    static constexpr Vec2 placers[] = {{0, -330}, {900, 95}, {0, 560}, {-900, 95}};
    for (int seat = 0; seat < 4; ++seat)
        controller.SetObject(kPlacers[seat], &ui::CreateRect(root, std::string(kSeatNames[seat]) + "_PLACER_AREA",
                                                             {10, 10}, placers[seat]));
    // The deck tiles' draws head for those points.
    static const bool pickupRegistered = [] {
        RegisterDeckTilePickup({0, 95 + 6}, placers);
        return true;
    }();
    (void)pickupRegistered;

    // The rack: two rows of 16 slots.
    auto& rackImage = ui::CreatePanel(root, "Rack", "rack", {1700, 300}, {0, -390});
    controller.rackBackground = rackImage.HandleAs<engine::Image>();
    engine::SceneObject& rack = rackImage.sceneObject();
    for (int i = 0; i < Hand::NUM_OF_SLOTS; ++i) {
        const int row = i / Hand::NUM_OF_SLOTS_PER_ROW, col = i % Hand::NUM_OF_SLOTS_PER_ROW;
        auto& slot = ui::CreateImage(rack, SlotName(i), "rack_slot", {100, TileObject::TILE_HEIGHT},
                                     {-765.f + 102.f * col, row == 0 ? 69.f : -69.f});
        slot.sceneObject().SetTag(kSlotTag);
        slot.sceneObject().AddComponent<SlotDropZone>();
    }
    auto& hand = rack.AddComponent<Hand>();
    auto& handUtils = rack.AddComponent<HandUtils>();
    facade.Hand = hand.HandleAs<Hand>();
    facade.HandUtils = handUtils.HandleAs<HandUtils>();
    hand.handOutArea = controller.handOutAreas[0];
    hand.handOutAreaDoubles = controller.doubleHandOutAreas[0];
    auto handle = hand.HandleAs<Hand>();
    coverButton.onClick.Add([handle] {
        if (auto* h = handle.Get()) h->ShowCannotPullCardNotif();
    });

    // Counters and buttons above the rack, the seated user's only.
    engine::SceneObject& counters = ui::CreateStretched(root, "counterParent");
    controller.counterParent = counters.GetHandle();
    auto& serialInfo = ui::CreatePanel(counters, "SerialInfo", "text_bg", {250, 58}, {-420, -205});
    serialInfo.raycastTarget = false;
    engine::SceneObject& si = serialInfo.sceneObject();
    Text(si, "SerialCaption", "SERİ", 24, {90, 50}, {-75, 0}, kSoft).sceneObject().AddComponent<LocalizedText>("table_serial");
    auto& serialScore = Text(si, "serialScore", "0", 34, {70, 50}, {0, 0}, kGold);
    serialScore.bold = true;
    serialScore.Fit(engine::TextOverflow::Shrink, 12);
    controller.SetLabel(TableLabel::serialScore, &serialScore);
    engine::SceneObject& limit = ui::CreateRect(si, "SerialLimit", {100, 50}, {70, 0});
    controller.serialSeperatorText = Text(limit, "serialSeperatorText", "/", 30, {20, 50}, {-30, 0}).HandleAs<engine::Label>();
    auto& serialLimit = Text(limit, "serialLimitText", "101", 30, {70, 50}, {12, 0}).Fit(engine::TextOverflow::Shrink, 12);
    controller.SetLabel(TableLabel::serialLimitText, &serialLimit);
    auto& remaining = Text(si, "remainingTotalText", "0", 30, {100, 50}, {70, 0}, Color::FromRgba8(255, 150, 120))
                          .Fit(engine::TextOverflow::Shrink, 12);
    remaining.sceneObject().SetActive(false);
    controller.SetLabel(TableLabel::remainingTotalText, &remaining);
    auto& arrow = ui::CreateImage(si, "serialCountArrowImage", "arrow_right", {30, 30}, {135, 0});
    arrow.raycastTarget = false;
    arrow.sceneObject().SetActive(false);
    controller.SetObject(TableObject::serialCountArrowImage, &arrow.sceneObject());

    auto& doubleInfo = ui::CreatePanel(counters, "DoubleInfo", "text_bg", {220, 58}, {-160, -205});
    doubleInfo.raycastTarget = false;
    engine::SceneObject& di = doubleInfo.sceneObject();
    Text(di, "DoubleCaption", "ÇİFT", 24, {90, 50}, {-60, 0}, kSoft).sceneObject().AddComponent<LocalizedText>("table_pairs");
    auto& doubleCount = Text(di, "doubleCount", "0", 34, {60, 50}, {10, 0}, kGold);
    doubleCount.bold = true;
    doubleCount.Fit(engine::TextOverflow::Shrink, 12);
    controller.SetLabel(TableLabel::doubleCount, &doubleCount);
    engine::SceneObject& pairsLimit = ui::CreateRect(di, "DoubleLimit", {70, 50}, {65, 0});
    controller.doubleSeperatorText =
        Text(pairsLimit, "doubleSeperatorText", "/", 30, {20, 50}, {-20, 0}).HandleAs<engine::Label>();
    controller.doubleLimitText = Text(pairsLimit, "doubleLimitText", "5", 30, {40, 50}, {10, 0})
                                     .Fit(engine::TextOverflow::Shrink, 12)
                                     .HandleAs<engine::Label>();

    struct RackButton {
        const char* name;
        const char* text;
        const char* key;
        const char* sprite;
        float x;
        void (Hand::*action)();
    } buttons[] = {
        {"PlaceSerialButton", "SERİ DİZ", "table_sortSerial", "button_blue", 430, &Hand::PlaceSerial},
        {"PlaceDoublyButton", "ÇİFT DİZ", "table_sortPairs", "button_orange", 660, &Hand::PlaceDoubly2},
    };
    // The requests: open with runs and sets or with pairs, take back, add
    // every usable tile; two by two between the user's board and the rack.
    struct RequestButton {
        const char* name;
        const char* text;
        const char* key;
        const char* sprite;
        Vec2 at;
        void (Hand::*action)();
    } requests[] = {
        {"SendSerialPersButton", "SERİ AÇ", "table_openSerial", "button_blue", {45, -160}, &Hand::SendSerialPers},
        {"SendDoublePersButton", "ÇİFT AÇ", "table_openPairs", "button_orange", {225, -160}, &Hand::SendDoublePers},
        {"AutoAddButton", "TAŞ İŞLE", "table_autoAdd", "button_blue", {45, -214}, &Hand::AutoPlaceAdditionalsButton},
        {"TakeBackButton", "GERİ AL", "table_takeBack", "button_orange", {225, -214}, &Hand::SendTakeBackRequest},
    };
    // The opening buttons come up with the grown middle table on the
    // user's turn; taking back and adding stay with the seated user.
    engine::SceneObject& handOutButtons = ui::CreateStretched(root, "handOutButtonsParent");
    controller.handOutButtonsParent = handOutButtons.GetHandle();
    engine::SceneObject& openPerButtons = ui::CreateStretched(handOutButtons, "openPerButtonsParent");
    controller.openPerButtonsParent = openPerButtons.GetHandle();
    for (const auto& b : requests) {
        const bool opens = b.action == &Hand::SendSerialPers || b.action == &Hand::SendDoublePers;
        auto& button = ui::CreateButton(opens ? openPerButtons : handOutButtons, b.name, b.text, {172, 48}, b.sprite, b.at);
        if (auto* label = button.sceneObject().Find("Text"))
            if (auto* l = label->GetComponent<engine::Label>()) {
                l->fontSize = 20;
                l->bold = true;
                label->AddComponent<LocalizedText>(b.key);
            }
        button.onClick.Add([handle, action = b.action] {
            if (auto* h = handle.Get()) (h->*action)();
        });
    }
    engine::SceneObject& sortButtons = ui::CreateStretched(root, "sortButtonsParent");
    controller.sortButtonsParent = sortButtons.GetHandle();
    for (const auto& b : buttons) {
        auto& button = ui::CreateButton(sortButtons, b.name, b.text, {210, 64}, b.sprite, {b.x, -205});
        if (auto* label = button.sceneObject().Find("Text"))
            if (auto* l = label->GetComponent<engine::Label>()) {
                l->fontSize = 28;
                l->bold = true;
                label->AddComponent<LocalizedText>(b.key);
            }
        button.onClick.Add([handle, action = b.action] {
            if (auto* h = handle.Get()) (h->*action)();
        });
    }

    // The game's facts (top left) and the user's chips and the pot (right, under
    // the shop's button).
    auto& info = ui::CreatePanel(root, "gameInfoLeft", "panel_dark", {330, 170}, {-770, 440});
    info.raycastTarget = false;
    engine::SceneObject& io = info.sceneObject();
    auto& room = Text(io, "roomName", "", 26, {310, 34}, {0, 62}, kGold);
    room.bold = true;
    room.Fit(engine::TextOverflow::Shrink, 18);
    controller.roomName = room.HandleAs<engine::Label>();
    auto& paired = Text(io, "pairedInfo", "", 22, {150, 30}, {-78, 26});
    auto& raisable = Text(io, "raisableInfo", "", 22, {150, 30}, {78, 26});
    auto& withHelp = Text(io, "withHelpInfo", "", 22, {150, 30}, {-78, -8});
    auto& games = Text(io, "totalGameCountInfo", "", 22, {150, 30}, {78, -8}).Fit(engine::TextOverflow::Shrink, 12);
    auto& bet = Text(io, "coinAmountInfo", "", 24, {310, 34}, {0, -48}, kGold).Fit(engine::TextOverflow::Shrink, 12);
    auto& purse = ui::CreatePanel(root, "MoneyPanel", "panel_dark", {320, 110}, {790, 345});
    purse.raycastTarget = false;
    auto& money = Text(purse.sceneObject(), "moneyText", "", 28, {310, 40}, {0, 24}, kGold);
    money.bold = true;
    money.Fit(engine::TextOverflow::Shrink, 12);
    auto& pot = ui::CreateRect(purse.sceneObject(), "Jackpot", {310, 40}, {0, -22});
    auto& potText = Text(pot, "jackpotText", "", 24, {310, 36}, {0, 0}, kSoft).Fit(engine::TextOverflow::Shrink, 12);
    auto& potSlider = ui::CreateImage(pot, "jackpotSlider", "", {300, 6}, {0, -22}, kGold);
    potSlider.raycastTarget = false;
    potSlider.type = engine::ImageType::Filled;
    potSlider.fillAmount = 0;
    if (auto* g = dynamic_cast<GameManager*>(&controller)) {
        g->pairedInfo = paired.HandleAs<engine::Label>();
        g->raisableInfo = raisable.HandleAs<engine::Label>();
        g->withHelpInfo = withHelp.HandleAs<engine::Label>();
        g->totalGameCountInfo = games.HandleAs<engine::Label>();
        g->coinAmountInfo = bet.HandleAs<engine::Label>();
        g->moneyText = money.HandleAs<engine::Label>();
        g->jackpotText = potText.HandleAs<engine::Label>();
        g->jackpotSlider = potSlider.HandleAs<engine::Image>();
        g->middleTable = mid.GetHandle();
        // Under the chips the score board (tables of several hands); at the
        // top, left of the shop, the in-game settings panel.
        // The score board stands aside while the middle table is grown.
        engine::SceneObject& scoresDisplayer = ui::CreateStretched(root, "gameScoresDisplayer");
        g->gameScoresDisplayer = scoresDisplayer.GetHandle();
        auto& scores =
            TopButton(scoresDisplayer, "ScoreBoardButton", "PUAN TABLOSU", "scoreTable_title", "button_blue", {790, 240});
        scores.onClick.Add([] {
            if (auto* d = TableDialogs::instance())
                if (auto* board = d->scoreBoard.Get()) board->DisplayScoreBoard();
        });
        scores.sceneObject().SetActive(false);  // until TABLE_MODE names more than one hand
        g->scoreBoardButton = scores.sceneObject().GetHandle();
        engine::SceneObject& options = ui::CreateRect(root, "optionsButtonsParent", {210, 62}, {290, 470});
        AnchorToSide(options, false);
        controller.optionsButtonsParent = options.GetHandle();
        auto& settings = TopButton(options, "SettingsButton", "AYARLAR", "gameSettings_title", "button_gray", {0, 0});
        settings.onClick.Add([] {
            if (auto* d = TableDialogs::instance())
                if (auto* panel = d->settings.Get(); panel && !panel->shown()) panel->Show();
        });
        g->optionsButton = settings.sceneObject().GetHandle();
    }

    // Tiles not in play wait in the container, out of sight.
    engine::SceneObject& container = ui::CreateRect(root, "TileContainer", {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT});
    container.SetActive(false);
    controller.SetObject(TableObject::tileContainer, &container);

    // A dragged tile travels above everything of the table.
    auto& moving = ui::CreateCanvas(world, "MovingTileCanvas", 10);
    controller.SetObject(TableObject::movingTileCanvas, &moving.sceneObject());

    // The table takes the colour of the seat the session holds.
    ApplyTableTheme(root, GameState::Instance() ? GameState::Instance()->theme : Records::Theme::BLUE);

    controller.Initialize();
    hand.GetSlots();
}

}  // namespace Game
