/*
 * Spawns coins under the dialog canvas and flies each one to a target, either as a timed stream or
 * as a pile. The public spawn calls check the count and the canvas, then start a routine that
 * waits, confirms its objects are still alive and makes one coin at a time. MakeCoin fills in the
 * coin's Seq and launches it, after which the coin runs by itself on a tween sequence. The
 * routines hold weak handles because their objects may be destroyed while they wait. Destinations
 * are fixed at launch, so a target that moves later does not redirect coins in flight.
 */
#include "core/ui/widgets/coin_spawner.hpp"

#include <spdlog/spdlog.h>

#include "engine/io/resources.hpp"
#include "engine/util/random.hpp"

namespace {

// An object can still be reached through its handle after it has been marked destroyed, so both
// conditions are tested.
bool Alive(const engine::Handle<engine::SceneObject>& h) {
    const engine::SceneObject* o = h.Get();
    return o && !o->IsDestroyed();
}

// Frame times are sums of float deltas.
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

// ------------------------------------------------------------------- Seq

Seq::Timeline Seq::SingleTimeline() {
    // The coin rests from 0.5 to 0.7 s, then spends 1.8 - 0.7 = 1.1 s flying to the target.
    Timeline t;
    t.scatterEnd = 0.5f;
    t.flyStart = 0.7f;
    t.land = 1.8f;
    return t;
}

// Each time builds on the one before, so a longer gathering delay shifts everything after it. With
// the default speeds and a delay of 0.3 s, gathering runs from 0.3 to 0.9 s, the final flight
// starts at 1.2 s and the coin lands at 1.8 s. Over the whole delay range landing falls between
// 1.75 and 2.0 s.
Seq::Timeline Seq::PileTimeline() const {
    Timeline t;
    t.scatterEnd = firstDestSpeed;
    t.gatherStart = pileGatherDelay;
    t.gatherEnd = pileGatherDelay + secondDestSpeed;
    t.flyStart = t.gatherEnd + 0.3f;
    t.land = t.flyStart + thirdDestSpeed;
    return t;
}

// These draws must come before Launch(), which copies them into the moves; later changes to the
// fields do not alter a built flight.
void Seq::Awake() {
    engine::Random& random = engine::Random::Shared();
    random_x1 = random.Range(-kScatterX, kScatterX);
    random_y1 = random.Range(-kScatterY, kScatterY);
    pileGatherDelay = random.Range(0.25f, 0.5f);
}

// For a spawned coin Launch() has already run, so this does nothing.
void Seq::Start() {
    if (!launched_) Launch();
}

void Seq::Launch() {
    if (launched_) return;
    launched_ = true;
    // Without a parent the component's own object is treated as the coin, and is the one moved and
    // destroyed.
    engine::SceneObject* coinObject = sceneObject().parent();
    if (!coinObject) coinObject = &sceneObject();
    engine::SceneObject& coin = *coinObject;
    const engine::Vec3 scatter{random_x1, random_y1, 0};
    const Timeline t = timeline();

    // The flight dies with the coin; it destroys the coin when it lands.
    flight_ = engine::tween::NewSequence(engine::TweenTarget(coin));
    if (type == AnimType::PILE) {
        // Relative, so the offset is added to wherever the coin was placed. The default 0.25 s
        // scatter is over by the earliest possible gathering start, also 0.25 s, so the two moves
        // do not overlap.
        flight_.Insert(0, engine::tween::Move(coin, scatter, firstDestSpeed).SetRelative().SetEase(ease1));
        flight_.Insert(t.gatherStart,
                       engine::tween::Move(coin, firstDestination + scatter, secondDestSpeed).SetEase(ease2));
        // The scatter offset is kept at the gathering point, so the coins lie spread out there,
        // but is left out here, so they all converge on one point.
        flight_.Insert(t.flyStart, engine::tween::Move(coin, finalDestination, thirdDestSpeed).SetEase(ease4));
    } else {
        flight_.Insert(0, engine::tween::Move(coin, scatter, t.scatterEnd).SetRelative());
        flight_.Insert(t.flyStart,
                       engine::tween::Move(coin, finalDestination, t.land - t.flyStart).SetEase(engine::Ease::InBack));
    }
    // The coin stays at the target for one more physics step, so that the
    // chip icon's trigger volume sees it arrive however fast it came in.
    engine::Handle<engine::SceneObject> coinHandle = coin.GetHandle();
    // The callback holds handles rather than pointers, since either object may be gone by the time
    // it runs. The destroy step checks again because it runs later still.
    flight_.OnComplete([self = HandleAs<Seq>(), coinHandle] {
        Seq* seq = self.Get();
        if (!seq) return;
        seq->InvokeAfter(0, [coinHandle] {
            if (engine::SceneObject* c = coinHandle.Get(); c && !c->IsDestroyed()) c->world().Destroy(*c);
        });
    });
}

// ----------------------------------------------------------- CoinSpawner

int CoinSpawner::GetNumOfCoins(CoinAmount amount) {
    switch (amount) {
        case CoinAmount::SMALL: return SMALL_AMOUNT_OF_COINS;
        case CoinAmount::MEDIUM: return MEDIUM_AMOUNT_OF_COINS;
        case CoinAmount::BIG: return BIG_AMOUNT_OF_COINS;
    }
    // Reached only by a value cast from outside the enum. The spawn calls treat 0 as nothing to
    // spawn.
    return 0;
}

void CoinSpawner::Awake() {
    if (!slot_.Claim(*this)) return;  // a later copy: its object is on its way out
    // Replaces any value the field held before Awake, so a different pause has to be set
    // afterwards.
    _delayTime = 0.025f;
}

void CoinSpawner::OnDestroy() { slot_.Release(*this); }

// Looked up by name on each spawn call rather than cached, so a replaced canvas is picked up.
engine::SceneObject* CoinSpawner::FindDialogCanvas() const {
    engine::SceneObject* canvas = world().Find("DialogCanvas");
    if (!canvas) spdlog::warn("CoinSpawner: no \"DialogCanvas\" in the scene; no coins");
    return canvas;
}

engine::RoutineHandle CoinSpawner::SpawnCoins(engine::SceneObject& startObj, engine::SceneObject& endObj,
                                              CoinAmount amount) {
    return SpawnCoins(startObj, endObj, GetNumOfCoins(amount));
}

engine::RoutineHandle CoinSpawner::SpawnCoins(engine::SceneObject& startObj, engine::SceneObject& endObj,
                                              int numOfCoins) {
    // Tested before the canvas lookup, so a request for no coins does not log a missing canvas.
    if (numOfCoins <= 0) return {};
    engine::SceneObject* canvas = FindDialogCanvas();
    if (!canvas) return {};
    // The references are turned into handles here because the routine goes on after this call
    // returns.
    return StartRoutine(StreamRoutine(startObj.GetHandle(), endObj.GetHandle(), canvas->GetHandle(), numOfCoins));
}

engine::RoutineHandle CoinSpawner::SpawnPileOfCoins(engine::SceneObject& spawnPoint,
                                                    engine::SceneObject& firstDestinationOfPileOfCoins,
                                                    engine::SceneObject& finalDestinationOfCoins, CoinAmount amount) {
    const int count = GetNumOfCoins(amount);
    if (count <= 0) return {};
    engine::SceneObject* canvas = FindDialogCanvas();
    if (!canvas) return {};
    return StartRoutine(PileRoutine(spawnPoint.GetHandle(), firstDestinationOfPileOfCoins.GetHandle(),
                                    finalDestinationOfCoins.GetHandle(), canvas->GetHandle(), count));
}

engine::SceneObject* CoinSpawner::MakeCoin(engine::SceneObject& canvas, engine::Vec3 at, Seq::AnimType type,
                                           engine::Vec3 firstDestination, engine::Vec3 finalDestination) {
    engine::SceneObject* c = engine::Resources::Instantiate(coin, &canvas);
    if (!c) return nullptr;
    c->SetPosition(at);
    // The Seq may sit on a child, even an inactive one. A coin without it would never fly or be
    // destroyed, so it is removed at once and the caller's routine ends.
    Seq* seq = c->GetComponentInChildren<Seq>(true);
    if (!seq) {
        spdlog::error("CoinSpawner: coin template \"{}\" has no Seq", coin);
        world().Destroy(*c);
        return nullptr;
    }
    seq->type = type;
    seq->firstDestination = firstDestination;
    seq->finalDestination = finalDestination;
    // Must follow the assignments above: Launch() reads the type and both destinations once, while
    // building the moves.
    seq->Launch();
    return c;
}

engine::Routine CoinSpawner::StreamRoutine(engine::Handle<engine::SceneObject> start,
                                           engine::Handle<engine::SceneObject> end,
                                           engine::Handle<engine::SceneObject> canvas, int count) {
    // Coin i is due i pauses after the call; a long frame spawns every coin
    // that fell due in it, so the stream keeps its pace at any frame rate.
    const double begin = world().time().time;
    for (int i = 1; i <= count; ++i) {
        // Counted from the start time, not from the previous coin, so delays do not add up. At
        // 0.025 s coin 1 is due after 0.025 s and coin 30 after 0.75 s; a 0.1 s frame releases
        // four coins.
        const double due = begin + static_cast<double>(_delayTime) * i;
        // The tolerance keeps a coin from slipping a whole frame when the summed frame time falls
        // just short of its due time.
        co_await engine::WaitUntil([this, due] { return world().time().time + kTimeEpsilon >= due; });
        if (!Alive(start) || !Alive(end) || !Alive(canvas)) co_return;  // its ends or its canvas are gone
        if (!MakeCoin(*canvas, start->position(), Seq::AnimType::SINGLE, {}, end->position())) co_return;
    }
}

// Paced by frames, not seconds, so 30 coins take 30 frames at any frame rate and a long frame is
// not made up for.
engine::Routine CoinSpawner::PileRoutine(engine::Handle<engine::SceneObject> spawn,
                                         engine::Handle<engine::SceneObject> gather,
                                         engine::Handle<engine::SceneObject> end,
                                         engine::Handle<engine::SceneObject> canvas, int count) {
    for (int i = 0; i < count; ++i) {
        co_await engine::NextFrame();
        if (!Alive(spawn) || !Alive(gather) || !Alive(end) || !Alive(canvas)) co_return;
        if (!MakeCoin(*canvas, spawn->position(), Seq::AnimType::PILE, gather->position(), end->position())) co_return;
    }
}
