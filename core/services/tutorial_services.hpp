#pragma once
// What the client core calls in the tutorial subsystem: the tutorial's
// connection object as the socket controller sees it. While the table is in
// tutorial mode the table's move requests go here, with seat 0, instead of
// onto the network. The tutorial supplies the implementation (which hands
// each request to its in-process game server) by registering a factory at
// start-up; the object is made on first use. Without one the socket
// controller logs that a tutorial move had no tutorial connection.

#include <functional>
#include <memory>

#include "core/net/records/records.hpp"

namespace Network {

class TutorialSocketController {
public:
    virtual ~TutorialSocketController() = default;

    virtual void SendThrowCardRequest(const Records::Tile& tileResponse, int side) = 0;
    virtual void SendTakeCardFromDeckRequest(int side) = 0;
    virtual void SendPullLeftCardFromPlayerRequest(int side) = 0;
    virtual void SendTakeBackRequest(int side) = 0;
    virtual void SendAddPerRequest(const Records::AddPerRequest& addPer, int side) = 0;
    virtual void SendAddCardRequest(const Records::AddCardRequestNew& addCard, int side) = 0;
    virtual void SendAutoPlaceAdditionalsRequest(int side) = 0;
    // The application going to and coming back from the background: the
    // local game server pauses its turn clock meanwhile. A connection
    // without a clock to pause ignores them.
    virtual void SendAppOnBackground(int /*side*/) {}
    virtual void SendAppOnForeground(int /*side*/) {}

    using Factory = std::function<std::shared_ptr<TutorialSocketController>()>;
    // How the instance is made on first use; the tutorial sets it at start-up.
    static void SetFactory(Factory factory);
    // The instance, made on first call through the factory; nullptr without one.
    static std::shared_ptr<TutorialSocketController> getInstance();
    // Replaces the instance (nullptr drops it, so the next getInstance makes a new one).
    static void SetInstance(std::shared_ptr<TutorialSocketController> instance);
};

}  // namespace Network
