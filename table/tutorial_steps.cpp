/*
 * Holds the one shared tutorial object: Install replaces it, and Get creates a default one
 * whenever none is set, even after Install(nullptr).
 */
#include "table/tutorial_steps.hpp"

namespace Game {

namespace {
std::shared_ptr<TutorialSteps>& Slot() {
    static std::shared_ptr<TutorialSteps> steps;
    return steps;
}
}  // namespace

void TutorialSteps::Install(std::shared_ptr<TutorialSteps> steps) { Slot() = std::move(steps); }

TutorialSteps& TutorialSteps::Get() {
    if (!Slot()) Slot() = std::make_shared<TutorialSteps>();
    return *Slot();
}

}  // namespace Game
