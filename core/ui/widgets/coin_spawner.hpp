#pragma once
// Flying coins: a stream of coins from one point to the chip counter
// (SpawnCoins), or a pile that bursts out at one point, gathers at a second
// and then flies to the target (SpawnPileOfCoins). Each coin carries a Seq on
// a child that flies the coin and destroys it on arrival; the chip icon's
// MoneyUpdateTrigger pulses as they arrive.
//
// A stream or pile still spawning stops as soon as its start, its end (or
// gathering point) or the dialog canvas holding the coins is destroyed;
// coins already in flight go with the canvas.

#include <cstdint>
#include <string>

#include "engine/math/vec.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/tween/ease.hpp"
#include "engine/tween/tween.hpp"

// Flies its parent (the coin) and destroys it when the last move ends.
class Seq : public engine::Component {
public:
    enum class AnimType { SINGLE = 0, PILE = 1 };

    // The scatter range of a coin, both ends included.
    static constexpr float kScatterX = 85;
    static constexpr float kScatterY = 55;

    AnimType type = AnimType::SINGLE;
    engine::Vec3 firstDestination;  // world position of a pile's gathering point
    engine::Vec3 finalDestination;  // world position of the target
    float random_x1 = 0;
    float random_y1 = 0;
    float firstDestSpeed = 0.25f;
    float secondDestSpeed = 0.6f;
    float thirdDestSpeed = 0.6f;
    engine::Ease ease1 = engine::Ease::Linear;
    engine::Ease ease2 = engine::Ease::Linear;
    engine::Ease ease4 = engine::Ease::Linear;
    // A pile coin's wait before it flies to the gathering point: uniform in
    // [0.25, 0.5] s, drawn with the scatter.
    float pileGatherDelay = 0.25f;

    // When each move of the flight starts and ends, in seconds from the
    // flight's start.
    struct Timeline {
        float scatterEnd = 0;   // the scatter move ends
        float gatherStart = 0;  // PILE: flight to the gathering point
        float gatherEnd = 0;
        float flyStart = 0;     // flight to the target
        float land = 0;         // arrival; the coin is destroyed
    };
    static Timeline SingleTimeline();
    Timeline PileTimeline() const;
    Timeline timeline() const { return type == AnimType::PILE ? PileTimeline() : SingleTimeline(); }

    // Builds the flight from the settings; it starts on the next frame. The
    // spawner calls it once the settings are in place; a coin placed by hand
    // launches itself when it first runs.
    void Launch();
    bool launched() const { return launched_; }

protected:
    void Awake() override;
    void Start() override;

private:
    bool launched_ = false;
    engine::Sequence flight_;
};

class CoinSpawner : public engine::Component {
public:
    enum class CoinAmount { SMALL = 0, MEDIUM = 1, BIG = 2 };
    static constexpr int SMALL_AMOUNT_OF_COINS = 10;
    static constexpr int MEDIUM_AMOUNT_OF_COINS = 20;
    static constexpr int BIG_AMOUNT_OF_COINS = 30;
    static constexpr const char* kCoinTemplate = "Coin";

    // The live service, or nullptr.
    static CoinSpawner* instance() { return slot_.Get(); }

    // The coin template's name; set in the scene.
    std::string coin = kCoinTemplate;
    // Pause between the coins of a stream.
    float _delayTime = 0.025f;

    // 10, 20 or 30; 0 for any other value.
    static int GetNumOfCoins(CoinAmount amount);

    // A stream from startObj to endObj; positions are read when each coin is
    // spawned. Gives the spawning routine (empty when nothing spawns).
    engine::RoutineHandle SpawnCoins(engine::SceneObject& startObj, engine::SceneObject& endObj, CoinAmount amount);
    engine::RoutineHandle SpawnCoins(engine::SceneObject& startObj, engine::SceneObject& endObj, int numOfCoins);
    // A pile: one coin per frame, the first on the frame after the call.
    engine::RoutineHandle SpawnPileOfCoins(engine::SceneObject& spawnPoint,
                                           engine::SceneObject& firstDestinationOfPileOfCoins,
                                           engine::SceneObject& finalDestinationOfCoins, CoinAmount amount);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine StreamRoutine(engine::Handle<engine::SceneObject> start, engine::Handle<engine::SceneObject> end,
                                  engine::Handle<engine::SceneObject> canvas, int count);
    engine::Routine PileRoutine(engine::Handle<engine::SceneObject> spawn, engine::Handle<engine::SceneObject> gather,
                                engine::Handle<engine::SceneObject> end, engine::Handle<engine::SceneObject> canvas,
                                int count);
    // A coin under the canvas at `at`, its Seq set up and launched; nullptr
    // when the template cannot be made.
    engine::SceneObject* MakeCoin(engine::SceneObject& canvas, engine::Vec3 at, Seq::AnimType type,
                                  engine::Vec3 firstDestination, engine::Vec3 finalDestination);
    engine::SceneObject* FindDialogCanvas() const;

    static inline engine::SingletonSlot<CoinSpawner> slot_;
};
