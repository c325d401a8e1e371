/*
 * Keeps an on/off state in step with a two-page slider. A tap or SetPage only starts a slide; when
 * the slide ends, the slider's event calls SetState, which sets State and the colour and tells the
 * callback. Calling SetState directly does that at once and leaves the slider where it is.
 */
#include "core/ui/widgets/on_off_switch.hpp"

#include <spdlog/spdlog.h>

void OnOffSwitch::Awake() { Listen(); }

// A template sets the slider after the switch is made.
void OnOffSwitch::Start() { Listen(); }

void OnOffSwitch::Listen() {
    engine::PageView* pages = slider.Get();
    // Already subscribed to this slider: returning here lets Awake, Start, OnClick and SetPage all
    // call Listen without the callback firing twice per slide.
    if (!pages || listening_.Get() == pages) return;
    if (engine::PageView* old = listening_.Get()) old->onPageChangeEnded.Remove(pageChanged_);
    pageChanged_ = pages->onPageChangeEnded.Add([self = HandleAs<OnOffSwitch>()](int page) {
        if (OnOffSwitch* s = self.Get()) s->SetState(page);
    });
    listening_ = slider;
}

void OnOffSwitch::OnDestroy() {
    if (engine::PageView* pages = listening_.Get()) pages->onPageChangeEnded.Remove(pageChanged_);
    listening_.Reset();
}

void OnOffSwitch::SetColor(bool pref) {
    if (engine::Image* i = image.Get()) i->color = pref ? GREEN : BLUE;
}

void OnOffSwitch::SetState(int page) {
    State = page == 0;
    SetColor(State);
    // The page goes out as received, so SetState(7) reports 7; the bool overload reports only 0 or
    // 1.
    if (newState) newState(page);
}

void OnOffSwitch::SetState(bool pref) {
    State = pref;
    SetColor(State);
    if (newState) newState(pref ? 0 : 1);
}

void OnOffSwitch::OnClick() {
    Listen();  // a slider set after the switch was made
    engine::PageView* pages = slider.Get();
    if (!pages) return;
    if (State) {
        pages->NextPage();
    } else {
        pages->PreviousPage();
    }
}

void OnOffSwitch::SetPage(int page) {
    Listen();
    engine::PageView* pages = slider.Get();
    if (!pages) return;
    const int current = pages->currentPage();
    spdlog::debug("OnOffSwitch: page {} asked, page {} shown", page, current);
    if (page == 0 && current == 1) {
        pages->PreviousPage();
    } else if (page == 1 && current == 0) {
        pages->NextPage();
    }
}
